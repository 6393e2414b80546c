// Kavix: the host is set up (terminal or not), the program runs, and every way out comes back
// here with an exit status.
#include "platform/host.h"

namespace {
int program() { return 0; }
}  // namespace

int main() { return kavix::runHosted(program); }

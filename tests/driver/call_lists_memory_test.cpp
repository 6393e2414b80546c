// The call lists read the history files as a stream: the memory they take does not grow with
// the history's size. Measured as the largest amount of heap memory in use at once while both
// lists are written, by replacing the global allocation functions of this test program (they
// forward to malloc and free, keep each block's size in front of it, and count only while a
// measurement runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "logscan/report_body.h"
#include "reports/call_lists.h"
#include "driver_test_support.h"

namespace {

using kavix::testsupport::testRun;

bool measuring = false;
long inUse = 0;
long mostInUse = 0;

// Each block: its size in a header of 16 bytes (keeping the alignment), then the caller's bytes.
constexpr std::size_t Header = 16;

void* allocate(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  if (measuring) {
    inUse += static_cast<long>(size);
    if (inUse > mostInUse) mostInUse = inUse;
  }
  return block + Header;
}

void release(void* p) noexcept {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - Header;
  if (measuring) inUse -= static_cast<long>(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace kavix {
namespace {

using drivertest::DriverTest;

class CallListsMemoryTest : public DriverTest {
 protected:
  // The most heap memory in use at once while both lists of `records` records a file are
  // written (the records spread over the destinations, unknown ones among them).
  long mostInUseFor(int records) {
    testRun().settings.english = true;
    DestinationList& list = testRun().destinations;
    list.count = 3;
    list.names[1] = "The Big BBS";
    list.names[2] = "Sur Point";
    list.names[3] = "Caller BBS";
    nameReportOutput(outboundReportOutput(), "FILEO.KVX");
    nameReportOutput(inboundReportOutput(), "FILEI.KVX");
    testRun().options.rescanLog = true;
    openScanHistory(history_, testRun().options);
    for (int i = 0; i < records; ++i) {
      std::string r(1, static_cast<char>(i % 5));
      r += i % 2 ? '>' : '<';
      r += "00010002.MO002 Jan 10:00:05   12345    1234";
      appendTransferRecord(history_, i % 3 == 0, r, 100 + i);
    }
    closeScanHistory(history_, testRun().options);
    for (int d = 0; d <= 3; ++d) {
      destinationSlot(totals_.destinations, d).costedCalls = static_cast<std::uint32_t>(d + 1);
      destinationSlot(totals_.destinations, d).chargeTotal = d * 7.5;
    }
    inUse = mostInUse = 0;
    measuring = true;
    writeCallLists({.cursorRow = 1, .taxPercent = 16, .chargeTotal = totals_.grandTotal}, sources());
    measuring = false;
    return mostInUse;
  }
};

TEST_F(CallListsMemoryTest, MemoryInUseDoesNotGrowWithTheHistory) {
  mostInUseFor(10);  // first use of what lives for the whole run
  const long small = mostInUseFor(100);
  const long large = mostInUseFor(20000);  // about 900 KB a file
  EXPECT_GT(small, 0);
  // The texts of larger figures may take a few bytes more; a history held in memory would take
  // hundreds of kilobytes.
  EXPECT_LE(large, small + 1024) << "the call lists hold memory per record";
  EXPECT_NE(file("FILEO.KVX").find("Files: 13333"), std::string::npos);
}

}  // namespace
}  // namespace kavix

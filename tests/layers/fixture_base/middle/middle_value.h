/*
 * Declares middleValue, taking a wait in milliseconds; including it also brings in platformValue.
 */
#pragma once

#include <chrono>

#include "platform/value.h"

int middleValue(std::chrono::milliseconds wait);

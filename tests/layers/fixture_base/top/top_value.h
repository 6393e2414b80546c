/*
 * Declares topValue; including it also brings middleValue and platformValue into scope.
 */
#pragma once

#include "middle/middle_value.h"
#include "platform/value.h"

int topValue();

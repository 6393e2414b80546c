/*
 * Declares platformValue, a function of no arguments returning an int.
 */
#pragma once

int platformValue();

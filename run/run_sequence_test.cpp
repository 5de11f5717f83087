// run/run_sequence_test.cpp: tests to come.
#include <gtest/gtest.h>

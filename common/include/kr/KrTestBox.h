// Reporting the outcome of a built-in self-test check.
#pragma once

// When bCondition is false, writes "Test failed: <statement>" with source and line to the debug
// output and shows "Test failed in\nfile: ...\nline: ...\nstatement: ..." in a box titled
// "TEST FAILED". Returns bCondition.
bool KrTestBox(bool bCondition, const char* pszStatement, const char* pszSource,
               unsigned int uLine);

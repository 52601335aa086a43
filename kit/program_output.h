// What a program prints on standard output must arrive: a full disk or a
// closed pipe is a failure, never a quiet success.
#pragma once

// Flushes standard output. Returns status when everything printed was
// written; otherwise says why on standard error and returns 1.
int FinishStandardOutput(int status);

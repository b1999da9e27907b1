#pragma once
// burrak-sim balance: the autoplay on a range of seeds, one child process per seed, and what each
// run gave the player (see game/scenes/balance_meter.h), per seed and as medians and maxima.

// argv holds the words after "balance".
int RunBalanceCommand(int argc, char** argv);

#pragma once
// burrak-sim layout --screen WxH [--lang en|zh-Hans] [--desktop] [--json]
// Builds the HUD and every panel at that screen size, in that language (English by default), and
// reports what overlaps, leaves the screen, is too small for a finger, or does not fit its text
// (the layout check). --desktop checks without the on-screen controls and the finger-size rule.
// Prints one JSON object with --json, else one line per finding. Exit code 0 when every list is
// empty, 1 when something was found, 2 for bad arguments.

int RunLayoutCommand(int argc, char** argv);

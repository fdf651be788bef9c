#pragma once
// The program's one optional argument: a picture file to load at start, so that a file
// manager's "open with" works.

// After Qt has taken its own options from `argv`: posts a load of the first argument, made
// an absolute path, to Form1, to run once the window is shown. No argument: nothing.
void LoadFileNamedOnCommandLine(int argc, char** argv);

// The texts `velmora --help` and `velmora --version` print. They are looked for before
// Qt starts, so both work without a display and touch no setting.
#pragma once

// The text to print when the arguments ask for help (--help, -h) or the version
// (--version), else nullptr.
const char* VelmoraHelp_Requested(int argc, char** argv);

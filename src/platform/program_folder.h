// Where the program keeps its folder (LAMOR.ini, the templates and scripts,
// the "LAYER" image folder).  Run from where it was built, that is the
// executable's folder.  Installed (the shipped data folder share/lamoria
// beside the executable's bin folder), or wherever the executable's folder
// cannot be written, it is the user's own data folder, into which the
// shipped files are copied on first start (files the user has are kept).
#pragma once

#include <QString>

namespace platform {

// The shipped data folder of an installed program ("<prefix>/share/lamoria"
// for "<prefix>/bin"), or empty when there is none.
QString shippedDataFolder(const QString &executableFolder);

// The program's folder for an executable in executableFolder; userFolder
// is the user's data folder to use instead (created and seeded as needed).
QString chooseProgramFolder(const QString &executableFolder, const QString &userFolder);

// The same for this process: the user's folder is "lamoria" in the user's
// data location (~/.local/share/lamoria).
QString defaultProgramFolder();

} // namespace platform

// The window whose output directory the make-directory dialog works in, as the dialog
// sees it. The main window implements it, so the dialogs need nothing of the main window
// itself.
#pragma once

#include <QString>

class MkdirWindow {
public:
    virtual ~MkdirWindow() = default;
    virtual QString outputDir() const = 0;                  // the path of dlbDirOut
    virtual bool setOutputDir(const QString& dosPath) = 0;  // moves dlbDriveOut and dlbDirOut there
    virtual void Path_Check() = 0;                          // dlbDirIn, then dlbDirOut re-read the disk
};

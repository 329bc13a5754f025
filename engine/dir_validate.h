// Refuses a source directory that contains the output or the temporary directory, or
// that no longer exists, telling the user why in a message box.
//
// Paths are compared ignoring ASCII letter case only, as the drive layer resolves them:
// full-width or other letters of different case name different directories here.
// An empty output or temporary path never refuses.
#pragma once

#include "engine/batch_run.h"

#include <QString>

// True when source may be archived. On success the source is the current directory of
// its drive and its drive the current drive; reads the SubDir setting.
bool Dir_Validate(Informer& informer, const QString& source, const QString& output,
                  const QString& temporary);

// Makes a DOS path's drive current (the current drive stays when the path names none),
// then the path the current directory of that drive. False when either step fails.
bool Dir_MakeCurrent(const QString& path);

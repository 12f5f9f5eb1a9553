#pragma once
// Where a test writes the pictures it draws, to be looked at. By default a
// temporary folder of the test process's own (each test runs in a process
// of its own under ctest), removed when the process ends: two runs side by
// side never write the same file. With VELTRANE_SHOT_DIR set, the pictures
// go into that folder and stay there.
#include <QString>
#include <string>

// The path of the picture called name in this test's picture folder.
QString PicturePath(const std::string& name);

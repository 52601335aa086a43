// A fresh temporary folder, removed with everything in it when the test ends.
#pragma once

#include <string>

struct TempFolder {
    std::string path;

    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);

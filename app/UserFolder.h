#pragma once
#include <string>

// The user's own folders as the desktop names them (user-dirs.dirs), for files
// the app writes on request.
class UserFolder {
public:
    // The folder of `xdgName` ("DOCUMENTS", "DESKTOP") the desktop names, else
    // ~/`plainName`, else the working folder. A named folder that is the home
    // itself means the desktop names none.
    static std::string Find(const std::string& xdgName, const std::string& plainName);
    // `folder`/`stem`-DATE`extension`, numbered on from 2 while that name is taken.
    static std::string FreeName(const std::string& folder, const std::string& stem, const std::string& extension);
};

#pragma once
#include <functional>
#include <string>

#include "settings/folder_walk.h"

namespace tokivu {

// A folder to work in, walked to from "/" (see FolderWalk).
struct FolderRequest {
    std::string Path;
    bool MakeMissing = false;   // make its missing folders
    std::string PrivateFolder;  // one on the path that is made 0700 (the configuration root)
};

// Does `work` with the folder held open. When the effective user is root and
// the walk reaches a folder (or a link) that is not root's, the rest of the
// walk and the work are done by a child process that has first become that
// folder's owner (its uid and the folder's group, no other groups): whatever
// root saves in a user's folder is the user's own, and nothing the user made
// there leads root anywhere the user could not go. The user may stop that
// child or leave it stuck: one that has not reported in 3 s is ended and the
// work has failed. Throws FileWriteError, the child's too.
void WorkInFolder(const FolderRequest& folder, const std::function<void(OpenedFolder&)>& work);

}  // namespace tokivu

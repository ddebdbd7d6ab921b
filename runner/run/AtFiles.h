#pragma once
// Unpacking of flat files: a plain file of the working folder whose name
// holds '@' characters is moved into folders, each '@' standing for a
// folder separator ("a@b@c" becomes a/b/c, the folders made as needed).
//
// The names are outside input, so a move never leaves the folder being
// unpacked: a name with an empty, "." or ".." part is refused, folders are
// entered without following symbolic links, and an existing file is never
// overwritten. A refused or failed move leaves the file where it is.

// Why a name was not moved.
enum AtSignMove : int {
    AtSignMove_Moved = 0,
    AtSignMove_NoAtSign = 1,     // nothing to do
    AtSignMove_Refused = 2,      // an empty, "." or ".." part, or too long
    AtSignMove_TargetExists = 3,
    AtSignMove_Failed = 4,       // a folder could not be made or entered, or the move failed
};

// Moves the file `name` of the folder open as `folderFd` to the path its
// '@' characters spell, inside that folder. Names of 2,048 bytes or more
// are refused.
AtSignMove File_MoveAtSigns(int folderFd, const char* name);

// Walks the folder (the working folder for null) and moves every plain
// file with '@' in its name; hidden files (leading '.'), files without
// write permission, folders and anything that is not a regular file stay.
// Answers the number of files moved.
int Runner_UnpackFlatFiles(const char* folder = nullptr);

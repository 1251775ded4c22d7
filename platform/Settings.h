#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ardo {

// The program's settings, read from INI files: the computer's file (/etc/ardo/ardo.conf)
// and then the user's ($XDG_CONFIG_HOME/ardo/ardo.conf, by default
// ~/.config/ardo/ardo.conf). A key set in a later file replaces the earlier file's value;
// the repeatable [tests] folder is replaced as a whole list. An unknown key or a bad value
// is named in one line on the error stream and the default stays. The program only reads
// these files, it never writes them.
//
//     [tests]
//     folder = /mnt/class/tests    ; a test folder the start dialog lists, one line each
//     own = yes                    ; list the user's own test folder too
//     [results]
//     server = host=teacher-pc dbname=ardo user=ardo   ; a libpq connection string
//     [exam]
//     fullscreen = no
//     record-focus = no
//     [teachers]
//     group = teachers             ; only its members open the teacher's windows
//     [pages]
//     keyboard = no                ; choice inputs the keyboard reaches (Tab, Space)
//
// The teachers' group is taken from the computer's file alone: a user's own file is the
// user's to write, and a pupil would name no group there, or a group of their own.
class Settings {
public:
    std::vector<std::string> testFolders;
    bool listOwnFolder = true;
    std::string resultsServer;
    bool examFullscreen = false;
    bool examRecordFocus = false;
    // The Unix group whose members open the teacher's windows; empty: everybody.
    std::string teachersGroup;
    // Test pages whose choice inputs the keyboard reaches, for pupils without a mouse.
    bool pagesKeyboard = false;

    // Reads the computer's file, then the user's. ARDO_SYSTEM_CONFIG, when set, names the
    // computer's file in place of /etc/ardo/ardo.conf, so tests and a portable folder are
    // not bound to what is installed on the machine.
    static Settings Load(std::ostream& errors);
    // Reads the files in order, a later one winning; a file that does not exist is
    // skipped in silence. The first file is the computer's.
    static Settings LoadFrom(const std::vector<std::string>& files, std::ostream& errors);

    // The two files Load reads, in order.
    static std::string SystemFile();
    static std::string UserFile();
};

}  // namespace ardo

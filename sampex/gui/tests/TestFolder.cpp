/*
 * A single temporary root is made on first use by a function-local static. FreshFolder empties and
 * remakes one named folder inside it for each test.
 */
#include "TestFolder.h"

#include "TempDir.h"

namespace fs = std::filesystem;

const fs::path& TestFolder() {
    static const TempDir folder("sampex-dialog-");
    return folder.Path();
}

fs::path FreshFolder(const char* pszName) {
    const fs::path folder = TestFolder() / pszName;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

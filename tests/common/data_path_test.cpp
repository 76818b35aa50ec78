/*
 * Checks the order, number and form of the data folders, then sends a folder list through an
 * environment variable and back. The second test changes that variable for the whole process and
 * removes it at the end.
 */
#include "common/data_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(DataPath, GivenFolderFirstThenBesideTheProgramThenCompiledIn) {
    const std::vector<std::string> folders = zb::data_folders("some/dir/");
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].front(), '/') << "made absolute: the programs run from elsewhere";
    EXPECT_TRUE(folders[0].ends_with("/some/dir")) << folders[0];
    // tests/common/ in the build tree: the installation's folder is ../share/zabrik from it.
    const std::string beside = zb::executable_folder();
    EXPECT_EQ(folders[1], beside.substr(0, beside.rfind('/')) + "/share/zabrik");
    EXPECT_TRUE(folders[2].ends_with("/zabrik")) << folders[2];
    EXPECT_EQ(zb::data_folders("").size(), 2u);
    EXPECT_EQ(zb::data_folders(folders[2]).size(), 2u) << "no folder twice";
}

TEST(DataPath, HandedOnThroughTheEnvironment) {
    // A colon separates the entries in the variable, so folder names that hold a colon or a
    // backslash must still come back whole, as one entry each.
    const std::vector<std::string> folders = {"/a/b", "/c", "/games:old/zb", "/back\\slash:"};
    setenv(zb::kDataPathVariable, zb::joined_data_folders(folders).c_str(), 1);
    EXPECT_EQ(zb::inherited_data_folders(), folders);
    setenv(zb::kDataPathVariable, "::relative:/x::/y", 1);
    EXPECT_EQ(zb::inherited_data_folders(), (std::vector<std::string>{"/x", "/y"}));
    unsetenv(zb::kDataPathVariable);
    EXPECT_TRUE(zb::inherited_data_folders().empty());
}

}  // namespace

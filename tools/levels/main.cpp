// zb_levels compile OUT.zb SOURCE...  writes the level file, one item per source in order,
//                                     after checking every level; nothing is written when
//                                     a level is rejected.
// zb_levels check FILE.zb             checks every item of a level file as the game reads it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levels/level_check.h"
#include "tools/levels/level_source.h"

namespace {

int usage() {
    std::cerr << "usage: zb_levels compile OUT.zb SOURCE...\n"
                 "       zb_levels check FILE.zb\n";
    return 2;
}

bool report(const std::vector<zb::levels::LevelReport>& reports) {
    bool ok = true;
    for (const auto& r : reports) {
        for (const auto& p : r.problems) {
            std::cerr << r.where << ": " << p << "\n";
            ok = false;
        }
    }
    return ok;
}

int compile(const std::string& out_path, const std::vector<std::string>& sources) {
    std::string file;
    std::vector<zb::levels::LevelReport> reports;
    for (const std::string& path : sources) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << path << ": cannot read\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        zb::levels::LevelSource level;
        std::string error;
        if (!zb::levels::parse_level_source(path, text.str(), level, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        std::string item = zb::levels::encode_level(level);
        reports.push_back({path, zb::levels::check_level_item(item)});
        file += item + "\r\n";
    }
    if (!report(reports)) return 1;
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out << file;
    if (!out.flush()) {
        std::cerr << out_path << ": cannot write\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "compile") {
        return compile(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (args.size() == 2 && args[0] == "check") {
        return report(zb::levels::check_level_file(args[1])) ? 0 : 1;
    }
    return usage();
}

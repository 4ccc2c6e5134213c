// The build's resource embedder (cmake/EmbedResources.cpp), run as the build
// runs it: a damaged picture or a missing file fails with the decoder's
// message naming the file, and leaves no table behind; good files make one.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no failure recorded here.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ToolRun {
    // -1 when the tool did not end by exiting, for instance when a signal killed it.
    int exitCode;
    std::string errors;
};

// Runs the embedder over `files`, writing `out`.
ToolRun embed(const fs::path& dir, const std::vector<fs::path>& files, const fs::path& out) {
    std::ofstream list(dir / "files.txt");
    for (const fs::path& file : files)
        list << file.string() << "\n";
    // Writes the buffered list out before the tool reads it.
    list.close();
    // Standard error goes to a file, to be compared as text afterwards.
    const std::string command = std::string(TUMBALO_EMBED) + " '" + (dir / "files.txt").string() +
                                "' '" + out.string() + "' 2>'" + (dir / "errors.txt").string() +
                                "'";
    // This is a wait status, which has to be unpacked to give the exit code.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(dir / "errors.txt")};
}

TEST(Embed, ADamagedPictureOrAMissingFileFailsTheBuildNamingIt) {
    const fs::path dir = fs::path(TUMBALO_EMBED_WORK_DIR);
    // Nothing from an earlier run can affect the outcome.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string skin = readText(fs::path(TUMBALO_ASSETS_DIR) / "skin.png");
    const fs::path cut = dir / "skin.png";
    // The temporary stream closes at the end of the statement, so the cut file is complete on disk
    // before the tool runs.
    std::ofstream(cut, std::ios::binary) << skin.substr(0, 1000);
    const fs::path layout = fs::path(TUMBALO_ASSETS_DIR) / "skin.mask";
    const struct {
        const char* what;
        fs::path file;
        std::string message;
    } cases[] = {
        {"the skin cut short in its IDAT chunk", cut,
         cut.string() +
             ": cannot read picture skin.png: its IDAT chunk runs past the end of the file"},
        {"a file that is not there", dir / "none.png",
         "cannot open " + (dir / "none.png").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir / "resources.cpp";
        // With an old table already in place, its absence afterwards shows that the tool removes
        // it, not merely that it wrote none.
        std::ofstream(out) << "stale";
        // The good file comes first, so the failure happens with one input already accepted.
        const ToolRun run = embed(dir, {layout, c.file}, out);
        EXPECT_EQ(run.exitCode, 1);
        // The whole output is compared: one message and nothing more.
        EXPECT_EQ(run.errors, "tumbalo_embed: " + c.message + "\n");
        EXPECT_FALSE(fs::exists(out)) << "a table left behind";
    }
    const fs::path out = dir / "resources.cpp";
    const ToolRun good = embed(dir, {layout, fs::path(TUMBALO_ASSETS_DIR) / "pip.png"}, out);
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.errors, "");
    const std::string table = readText(out);
    // The numbers follow the list's order: the mask is 0 and the picture 1, stored with its
    // decoded size.
    EXPECT_NE(table.find("{\"skin.mask\", resource0}"), std::string::npos) << table.substr(0, 300);
    EXPECT_NE(table.find("picture1{25, 25, pixels1}"), std::string::npos);
}

} // namespace

// Runs a fuzz target over files and directories of inputs, without libFuzzer:
// the normal test suite replays the seed corpus and every kept reproducer.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

// Hands each file named on the command line, or found below a directory named there, to the fuzz
// target linked in, counting the files run until a path that cannot be examined ends the run with
// status 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t length);

namespace {

int replay(const std::string &path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "replay: cannot stat %s\n", path.c_str());
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        int count = 0;
        DIR *dir = opendir(path.c_str());
        for (const dirent *entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                const int replayed = replay(path + "/" + entry->d_name);
                if (replayed < 0) {
                    closedir(dir);
                    return -1;
                }
                count += replayed;
            }
        }
        closedir(dir);
        return count;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Never a null pointer, as libFuzzer gives none, an empty input too.
    static const uint8_t kEmpty[1] = {};
    LLVMFuzzerTestOneInput(bytes.empty() ? kEmpty : reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    int total = 0;
    for (int i = 1; i < argc; ++i) {
        const int replayed = replay(argv[i]);
        if (replayed < 0) {
            return 1;
        }
        total += replayed;
    }
    std::printf("replay: %d inputs, every one as the model says\n", total);
    // Having replayed nothing counts as failure, so an empty corpus directory cannot pass.
    return total > 0 ? 0 : 1;
}

// Loading the phone library the way a JVM's System.load does (dlopen with lazy binding), each time
// in a fresh process: warm, with its files in the page cache (a second start of the app), and cold,
// with the library's files and every file it pulls in dropped from the page cache first (as after
// a reboot; files other processes have mapped stay, as they would on a phone). Reports the time of
// the dlopen alone, and how many files it maps. The library is $TORVANEL_LIBRARY, else the one
// this build made.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::string libraryPath() {
    if (const char* env = std::getenv("TORVANEL_LIBRARY"); env && *env) return env;
    return TORVANEL_LIBRARY;
}

std::set<std::string> mappedFiles() {
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (const size_t slash = line.find('/'); slash != std::string::npos) files.insert(line.substr(slash));
    return files;
}

struct Load {
    double seconds = -1;
    std::vector<std::string> newFiles;  // what the load mapped that this process had not
};

// In a child: dlopen, timed; then the files it mapped beyond this process's own.
Load loadInChild(const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const std::set<std::string> before = mappedFiles();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string report = std::to_string(handle ? seconds : -1.0) + "\n";
        for (const std::string& f : mappedFiles())
            if (!before.count(f)) report += f + "\n";
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Load load;
    size_t at = text.find('\n');
    if (at == std::string::npos) return load;
    load.seconds = std::stod(text.substr(0, at));
    for (size_t next; (next = text.find('\n', at + 1)) != std::string::npos; at = next)
        load.newFiles.push_back(text.substr(at + 1, next - at - 1));
    return load;
}

void dropFromPageCache(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void BM_LoadLibrary(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const std::string path = libraryPath();
    const Load first = loadInChild(path);
    if (first.seconds < 0) {
        state.SkipWithError(("cannot load " + path).c_str());
        return;
    }
    for (auto _ : state) {
        if (cold) dropFromPageCache(first.newFiles);
        const Load load = loadInChild(path);
        state.SetIterationTime(load.seconds);
    }
    state.SetLabel(cold ? "cold" : "warm");
    state.counters["files"] = double(first.newFiles.size());
}
BENCHMARK(BM_LoadLibrary)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();

// A stand-in client for the launcher tests. It appends what it saw to the file named by
// LAUNCHCHILD_RECORD: "cwd=<working folder>" and one "arg=<argument>" line per argument.
// LAUNCHCHILD_HOLD, when not empty, names a file: the child waits (at most 20 s) until it exists,
// then appends "released".
// LAUNCHCHILD_CRASH=1 makes it abort instead of exiting normally.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    if (const char *record = std::getenv("LAUNCHCHILD_RECORD")) {
        std::ofstream out(record, std::ios::app);
        out << "cwd=" << std::filesystem::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i)
            out << "arg=" << argv[i] << '\n';
        out << "end\n";
    }
    const char *hold = std::getenv("LAUNCHCHILD_HOLD");
    if (hold && hold[0] != '\0') {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(hold) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (const char *record = std::getenv("LAUNCHCHILD_RECORD"))
            std::ofstream(record, std::ios::app) << "released\n";
    }
    const char *crash = std::getenv("LAUNCHCHILD_CRASH");
    if (crash && crash[0] == '1') {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    return 0;
}

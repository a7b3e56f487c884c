// kr3_simulator_tool [--image FILE] [--pace] [--link PATH]
//
// Runs a simulated KR3 transducer until SIGINT or SIGTERM. The first line on
// standard output is the pseudo-terminal to open (written at once, so that a
// script can read it); with --link, PATH becomes a symbolic link to it as well.
// Every request is logged to standard error.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "simulator/transducer_simulator.h"

namespace {

struct Arguments {
    std::string image;
    std::string link;
    bool pace = false;
};

void Usage() {
    std::cerr << "usage: kr3_simulator_tool [--image FILE] [--pace] [--link PATH]\n";
}

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pace") {
            args.pace = true;
        } else if ((a == "--image" || a == "--link") && i + 1 < argc) {
            (a == "--image" ? args.image : args.link) = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::ostringstream out;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        out << (i ? " " : "") << b;
    }
    return out.str();
}

void Log(const kr3::sim::Exchange& e) {
    std::ostringstream line;
    line << e.name << " address " << e.address << " length " << int(e.length);
    if (!e.data.empty()) line << " data [" << Hex(e.data) << "]";
    if (!e.valid) line << (e.complete ? " INVALID (check byte, zero byte or CRC)" : " INCOMPLETE");
    if (e.fault != kr3::sim::Fault::None) line << " fault " << kr3::sim::FaultName(e.fault);
    line << "\n  <- " << Hex(e.request) << "\n  -> " << (e.reply.empty() ? "(no reply)" : Hex(e.reply)) << "\n";
    std::cerr << line.str() << std::flush;
}

// Blocks until SIGINT or SIGTERM arrives; both are masked in every thread.
void WaitForSignal(const sigset_t& set) {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {}
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) {
        Usage();
        return 2;
    }
    // A shell starts background jobs with SIGINT ignored, and an ignored signal is
    // discarded rather than left pending for sigwait: restore the defaults first.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // Masked before the simulator starts its thread, so that only sigwait takes them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    try {
        kr3::sim::Options options;
        options.pace = args.pace;
        kr3::sim::TransducerSimulator simulator(options);
        if (!args.image.empty()) {
            std::string error;
            if (!simulator.loadImageFile(args.image, &error)) {
                std::cerr << "kr3_simulator_tool: " << error << "\n";
                return 1;
            }
        }
        simulator.setObserver(Log);
        if (!args.link.empty()) {
            ::unlink(args.link.c_str());
            if (::symlink(simulator.devicePath().c_str(), args.link.c_str()) != 0) {
                std::cerr << "kr3_simulator_tool: cannot link " << args.link << ": " << std::strerror(errno) << "\n";
                return 1;
            }
        }
        std::cout << simulator.devicePath() << std::endl;
        std::cerr << "simulated KR3 transducer on " << simulator.devicePath()
                  << (args.pace ? " (paced at 2400 Bd)" : "") << "\n";
        WaitForSignal(set);
        if (!args.link.empty()) ::unlink(args.link.c_str());
    } catch (const std::exception& e) {
        std::cerr << "kr3_simulator_tool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

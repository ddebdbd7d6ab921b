#pragma once
// A peer program the test starts and ends: the system Python running one
// of the scripts in tests/net/peers/. The script prints its kernel-chosen
// port on its first line; the peer is killed and reaped when the object
// goes.

#include <sys/types.h>

#include <string>
#include <vector>

class PeerProcess {
public:
    // `script` is a file name in tests/net/peers/.
    PeerProcess(const std::string& script, const std::vector<std::string>& arguments = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int port() const { return m_port; }
    // The next line the peer prints (without its line end); empty when
    // nothing came within `timeoutMs`.
    std::string ReadLine(int timeoutMs = 5000);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
    std::string m_pending;
};

// The source folder of the tests (from RUNNER_SOURCE_DIR).
std::string NetTest_SourceDir();
// Runs a command through /bin/sh and answers its standard output.
std::string NetTest_Run(const std::string& command);

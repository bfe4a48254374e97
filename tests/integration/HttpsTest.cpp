// The desktop transport verifies the server: a certificate from a throwaway CA passes when that CA
// is the configured one; a self-signed, wrong-host or expired certificate fails the request.

#include "PipelineDriver.h"
#include "host/Settings.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program and waits for it. True means that it exited by itself with status 0; a program
// that cannot be started, ends by a signal or reports an error gives false. The arguments are
// taken by value because argv needs writable strings, and the pointers stay valid because the
// vector is not changed afterwards.
bool run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The argument array has to end with a null pointer; the spawn call gets no count.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // Waiting matters beyond the status: the next command reads the files this one writes.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Keys and certificates made with the openssl tool in a fresh folder.
class Certificates {
public:
    Certificates() : folder_(fs::temp_directory_path() / ("tk-https-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
        // The authority comes first because makeSigned() needs its certificate and key, and the
        // chain stops at the first command that fails. Each bad certificate differs from "good" in
        // one respect: "wronghost" in its name, "expired" in its dates (-1 day puts the end in the
        // past), and "selfsigned" in its issuer, though it names the right address.
        ok_ = makeSelfSigned("ca", "/CN=Tumblekit Test CA", "") && makeSigned("good", "IP:127.0.0.1", "2") &&
              makeSigned("wronghost", "DNS:wrong.example", "2") &&
              makeSigned("expired", "IP:127.0.0.1", "-1") &&
              makeSelfSigned("selfsigned", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1");
    }
    ~Certificates() { fs::remove_all(folder_); }

    bool ok() const { return ok_; }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

private:
    bool makeSelfSigned(const std::string& name, const std::string& subject, const std::string& extension) {
        // -nodes leaves the key unencrypted; otherwise openssl would ask for a passphrase and the
        // test would hang or fail.
        std::vector<std::string> command = {"openssl",
                                            "req",
                                            "-x509",
                                            "-newkey",
                                            "ec",
                                            "-pkeyopt",
                                            "ec_paramgen_curve:prime256v1",
                                            "-nodes",
                                            "-keyout",
                                            path(name + ".key"),
                                            "-out",
                                            path(name + ".pem"),
                                            "-days",
                                            "2",
                                            "-subj",
                                            subject};
        // The authority passes no extension, and an empty -addext argument would not be a valid
        // one.
        if (!extension.empty()) {
            command.insert(command.end(), {"-addext", extension});
        }
        return run(command);
    }
    // Works in two steps: a key with a signing request, then a certificate issued from it by the
    // authority. The subject is just the file's name, so the host check has to rest on the
    // alternative name from the extension file.
    bool makeSigned(const std::string& name, const std::string& altName, const std::string& days) {
        std::string extensions = path(name + ".ext");
        {
            // The inner scope closes the stream, so the text is on disk before openssl reads the
            // file.
            std::ofstream out(extensions);
            out << "subjectAltName=" << altName << "\n";
        }
        // The serial number goes up with each certificate issued, giving 2, 3 and 4, so no two
        // from this authority share one.
        return run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", path(name + ".key"), "-out", path(name + ".csr"), "-subj", "/CN=" + name}) &&
               run({"openssl", "x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.pem"), "-CAkey",
                    path("ca.key"), "-set_serial", std::to_string(serial_++), "-days", days, "-extfile",
                    extensions, "-out", path(name + ".pem")});
    }

    fs::path folder_;
    int serial_ = 2;
    bool ok_ = false;
};

const Certificates& certificates() {
    // Made at the first call and kept until the program ends, when the destructor deletes the
    // folder.
    static Certificates made;
    return made;
}

} // namespace

TEST(Https, OnlyACertificateOfTheConfiguredAuthorityForThisHostPasses) {
    ASSERT_TRUE(certificates().ok()) << "openssl could not make the test certificates";
    struct Case {
        const char* certificate;
        const char* expected;
    } kCases[] = {
        {"good", "success"}, {"selfsigned", "failure"}, {"wronghost", "failure"}, {"expired", "failure"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.certificate);
        // A server is built for each case because its certificate is fixed at construction.
        httplib::SSLServer server(certificates().path(std::string(c.certificate) + ".pem").c_str(),
                                  certificates().path(std::string(c.certificate) + ".key").c_str());
        ASSERT_TRUE(server.is_valid());
        server.Post("/user4/get_pearl", [](const httplib::Request&, httplib::Response& res) {
            // The answer is a good one in each case, so the certificate decides between success
            // and failure.
            res.set_content(R"([{"key":"header","value":0}])", "application/json");
        });
        int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });

        host::Settings settings = host::Settings::defaults();
        settings.serverBaseUrl = "https://127.0.0.1:" + std::to_string(port) + "/";
        // The trusted authority is the same for the four cases, including "selfsigned", which it
        // did not issue.
        settings.caFile = certificates().path("ca.pem");
        settings.requestTimeoutMs = 5000;
        host::setSettings(settings);
        auto host = std::make_shared<host::desktop::DesktopHost>("");
        host::setHost(host);

        auto outcome = integration::send(*host, "user4/get_pearl");
        EXPECT_EQ(outcome->calls, std::vector<std::string>{c.expected});

        // stop() makes listen_after_bind() return, and only then can join() finish. Destroying a
        // thread that was not joined would end the program.
        host::setHost(nullptr);
        server.stop();
        thread.join();
    }
    // The settings are global to the process, so the next test must not inherit this authority and
    // address.
    host::setSettings(host::Settings::defaults());
}

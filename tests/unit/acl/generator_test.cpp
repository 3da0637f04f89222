// The build-time generator run on small manifests: faults fail the build with
// a message naming the fault; good input expands as it should.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the build-time ACL generator as a child process on fixture folders, each holding a
// permissions folder and a capability.json, and checks its exit status, its combined output and
// its output file. run_generator builds a shell command from the compile-time ACL_GENERATOR and
// ACL_FIXTURES paths, quoting each argument, and reads everything the tool prints through popen.
// Each faulty fixture must fail, name its fault and leave no output file, while the good fixture's
// generated source is searched for expected table text.
struct RunResult {
  int status = -1;
  std::string output;  // standard error and output together
};

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s' and any path reaches the shell as one argument.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

RunResult run_generator(const std::string& fixture, const fs::path& output) {
  const fs::path dir = fs::path(ACL_FIXTURES) / fixture;
  const std::string command = quoted(ACL_GENERATOR) + " " + quoted(dir / "permissions") + " " +
                              quoted(dir / "capability.json") + " " + quoted(output) + " 2>&1";
  RunResult run;
  FILE* pipe = ::popen(command.c_str(), "r");
  // If popen fails, the result keeps status -1 and empty output, and the case fails.
  if (!pipe) return run;
  char buffer[512];
  while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A child ended by a signal also counts as -1, which never equals a real exit code.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class GeneratorTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(output_); }
  // The process id in the name keeps test processes running side by side from sharing an output
  // file; TearDown removes the file after each test.
  fs::path output_ = fs::temp_directory_path() / ("acl-tables-" + std::to_string(::getpid()) + ".cpp");
};

TEST_F(GeneratorTest, FaultsFailWithTheirMessage) {
  const struct {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"missing-member", "set \"all\" names missing permission or set \"allow-walk\""},
      {"missing-grant", "names missing permission or set \"a:allow-walk\""},
      {"missing-module", "names \"b:default\" of unknown module \"b\""},
      {"both", "identifier \"run\" is both a permission and a set"},
      {"cycle", "contains itself through its members"},
      {"misspelt", "permission \"allow-run\": unknown field \"allow\""},
      {"broken", "a.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    const RunResult run = run_generator(c.fixture, output_);
    EXPECT_NE(run.status, 0) << c.fixture;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.fixture << ": " << run.output;
    // A failed run must not leave a partial tables file behind.
    EXPECT_FALSE(fs::exists(output_)) << c.fixture;
  }
}

// Reached twice: two grants and the scope value twice; a permission for
// another platform adds nothing.
TEST_F(GeneratorTest, ExpandsWithoutMerging) {
  const RunResult run = run_generator("good", output_);
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(output_);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  // The run command's entry points at grants_copies with a count of 2, the two grants left
  // unmerged; walk must not appear at all, and the scope value appears twice.
  EXPECT_NE(source.find("{\"plugin:a|run\", {grants_copies, 2}}"), std::string::npos) << source;
  EXPECT_EQ(source.find("plugin:a|walk"), std::string::npos);
  EXPECT_NE(source.find("{\"$APPDATA/**\", \"$APPDATA/**\"}"), std::string::npos) << source;
}

}  // namespace

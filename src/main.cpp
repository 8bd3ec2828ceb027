// sprite16: a full-screen, keyboard-only editor for 16x16 sprites in 256
// colours.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/crash_rescue.h"
#include "app/program.h"
#include "script/script.h"
#include "window/window.h"
#include "disk/files.h"
#include "disk/save_journal.h"
#include "platform/runtime.h"
#include "commands/command_line.h"
#include "version.h"
#include "exit_codes.h"

namespace {

// Memory can run out before main, in the libraries' static constructors
// (CLI11's validators allocate), where no bad_alloc can be caught and the
// run time cannot even make one: std::terminate is all that is left. Until
// main starts, that ends with the run time's report of the exhausted heap,
// as memory running out anywhere else does, rather than an abort.
[[noreturn]] void OutOfMemoryBeforeMain() {
  namespace runtime = platform::runtime;
  char report[64];
  size_t length = runtime::FormatRuntimeErrorText(exit_codes::kHeapOverflow, report, sizeof report - 1);
  report[length++] = '\n';
  if (::write(STDERR_FILENO, report, length) < 0) {
    // Nowhere to say it: the exit code still does.
  }
  std::_Exit(exit_codes::kHeapOverflow);
}
struct BeforeMain {
  BeforeMain() { std::set_terminate(OutOfMemoryBeforeMain); }
};
__attribute__((init_priority(101))) BeforeMain beforeMain;

int RunScript(const std::string& path, const app::RunOptions& run) {
  script::Script script;
  std::string message;
  if (!script::LoadScript(path, script, message)) {
    std::cerr << "sprite16: " << message << "\n";
    return exit_codes::kBadUse;
  }
  script::ScriptHost host(std::move(script));
  app::ResetMachine();
  return app::RunProgram(host, run);
}

int Main(int argc, char** argv) {
  CLI::App cli{"sprite16 " SPRITE16_VERSION
               ": a full-screen, keyboard-only editor for 16x16 sprites in 256 colours.\n"
               "It edits the raw .dat sprite banks of the current directory.\n"
               "The keys and the screens: " SPRITE16_MAN_PAGE "\n"
               "The users' guide: " SPRITE16_GUIDE,
               "sprite16"};
  auto help = std::make_shared<commands::HelpFormatter>();
  cli.formatter(help);
  cli.set_version_flag("--version", std::string("sprite16 ") + SPRITE16_VERSION, "Print the version and exit");
  cli.set_help_flag("-h,--help", "Print this help and exit");
  window::WindowOptions window;
  app::RunOptions run;
  bool headless = false;
  std::string scriptPath;
  size_t heapLimit = 0;
  cli.add_option("--scale", window.scale, "Whole-pixel scale of the window (default: the largest that fits, at most 4)")
      ->check(CLI::Range(1, 16))
      ->option_text("N");
  cli.add_flag("--fullscreen", window.fullscreen, "Fill the display, keeping whole pixels");
  cli.add_flag("--mute", window.mute,
               "Keep the error beep silent (the stand-in PC's speaker, played through SDL audio)");
  cli.add_option("--pass-rate", window.passRate,
                 "Passes of the editor's loop a second (default " + std::to_string(window.passRate) + ")")
      ->check(CLI::Range(1, 1000000))
      ->option_text("N");
  cli.add_flag("--headless", headless, "Run without a window, with input from --script");
  cli.add_option("--script", scriptPath, "With --headless: the script to run (- for standard input)")
      ->option_text("FILE");
  cli.add_option("--heap-limit", heapLimit, "Limit the program's heap to BYTES (to try running out of memory)")
      ->check(CLI::Range(size_t{0}, size_t{1} << 40))
      ->option_text("BYTES");
  cli.add_option("BANK.dat", run.bankFile, "A bank to start with, loaded as Alt+L loads it");
  help->AddForm({"", "[--scale N] [--fullscreen] [--mute] [--pass-rate N] [--heap-limit BYTES] [BANK.dat]",
                 "The editor in a window; with BANK.dat, that bank loaded as Alt+L loads it"});
  help->AddForm({"", "--headless --script FILE [--heap-limit BYTES] [BANK.dat]",
                 "The editor without a window, its keys taken from the script FILE (- for standard input)"});
  commands::ToolCommands commands(cli, *help);
  cli.footer(script::ScriptHelp() + "\n" +
             commands::ExitCodesHelp("Exit codes of the editor", exit_codes::kEditorMeanings) + "\n" +
             commands::ExitCodesHelp("Exit codes of the commands", exit_codes::kCommandMeanings));

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string help = "sprite16 --help";
    for (const CLI::App* command : cli.get_subcommands())
      if (command->parsed()) help = "sprite16 " + command->get_name() + " --help";
    std::cerr << "sprite16: " << e.what() << "\nTry '" << help << "'.\n";
    return exit_codes::kBadUse;
  }
  platform::runtime::FailWritesOverTheSizeLimit();
  // A tool's run looks at each directory once, and makes the names of what
  // it wrote durable once a directory, as it ends.
  std::optional<disk::WriteBatch> toolRun;
  if (commands.Chosen()) toolRun.emplace();
  // What a sprite16 killed in the middle of a save left behind.
  disk::FinishCutShortWritesAtStart();
  // The tools never reach the editor or its window.
  if (std::optional<int> code = commands.Run()) return *code;
  toolRun.reset();
  if (cli.count("--heap-limit") > 0) run.heapLimit = heapLimit;
  if (headless != !scriptPath.empty()) {
    std::cerr << "sprite16: --headless and --script go together\nTry 'sprite16 --help'.\n";
    return exit_codes::kBadUse;
  }
  std::error_code ignored;
  if (!run.bankFile.empty() && !std::filesystem::is_regular_file(run.bankFile, ignored)) {
    std::cerr << "sprite16: " << run.bankFile << ": no such bank file\nTry 'sprite16 --help'.\n";
    return exit_codes::kBadUse;
  }
  platform::runtime::InstallSignalHandlers();
  app::InstallCrashRescue();
  if (headless) return RunScript(scriptPath, run);
  return window::RunInWindow(window, run);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(nullptr);  // from here on a terminate is a fault, and aborts
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the editor's run (which keeps its bank and ends
    // the same way): the report of the run-time error all the same.
    namespace runtime = platform::runtime;
    std::fprintf(stderr, "%s\n", runtime::RuntimeErrorText(exit_codes::kHeapOverflow).c_str());
    return exit_codes::kHeapOverflow;
  }
}

// The content generator: writes the placeholder content set (fonts, texts, story, levels, sounds
// and pictures) that the game and the tests read. Same sources, same bytes.
//
//   orv_content_gen --out DIR [--stamp FILE] [--verify-stamp FILE] [--contact-sheet FILE] [--jobs N]

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ContactSheet.h"
#include "Draw.h"
#include "Fonts.h"
#include "Levels.h"
#include "Output.h"
#include "Picture.h"
#include "Sheets.h"
#include "Sounds.h"
#include "Texts.h"
#include "platform/io/Files.h"
#include "runtime/Error.h"

using namespace orv::tools::content;

namespace {

// An empty string means the option was not given, and main tests for exactly that. Zero jobs means
// one thread per hardware thread.
struct Options {
  std::string out;
  std::string stamp;
  std::string verifyStamp;
  std::string contactSheet;
  unsigned jobs = 0;
};

// Exits with 2, so a caller can tell a bad command line from a failed run or a failed
// verification, which return 1. It is reached only from parse, before anything is written.
[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "orv_content_gen: %s\n"
               "usage: orv_content_gen --out DIR [--stamp FILE] [--verify-stamp FILE] [--contact-sheet FILE] [--jobs N]\n",
               problem.c_str());
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves the loop's own index on, so the value is not read again as an option: with "--out" at
    // i = 1 it returns argv[2] and the loop goes on at 3.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--out") o.out = next();
    else if (arg == "--stamp") o.stamp = next();
    else if (arg == "--verify-stamp") o.verifyStamp = next();
    else if (arg == "--contact-sheet") o.contactSheet = next();
    else if (arg == "--jobs") o.jobs = static_cast<unsigned>(std::atoi(next().c_str()));
    else usage("unknown argument " + arg);
  }
  if (o.out.empty()) usage("--out is required");
  return o;
}

/// Runs `count` independent jobs on `threads` threads. Each job writes its own files, so the
/// order in which they run changes nothing in the output. The first error is rethrown.
template <class Job>
void parallel(size_t count, unsigned threads, Job job) {
  std::atomic<size_t> next{0};
  std::exception_ptr error;
  std::mutex errorMutex;
  auto worker = [&]() {
    // The atomic increment hands each index to one worker only, whichever is free, so long and
    // short jobs even out.
    for (size_t i = next++; i < count; i = next++) {
      try {
        job(i);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        // Moves the counter to the end so that workers take no further jobs; those already running
        // still finish.
        next = count;
      }
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: with `threads` at 1 no thread is created and
  // the jobs run in order.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  // The workers hold references to this function's locals, so all must end before it returns.
  // After the joins `error` can be read without the lock.
  for (std::thread& t : pool) t.join();
  if (error) std::rethrow_exception(error);
}

// Both the stamp's content and the text a verification compares against, so a change of format
// makes recorded stamps differ. The hash is padded to 16 digits: 12 files and hash 0xab give
// "files 12" and "hash 00000000000000ab", each ending in a newline.
std::string hashText(uint64_t hash, size_t files) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "files %zu\nhash %016" PRIx64 "\n", files, hash);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  // The build's run (the one with a stamp) writes beside the content and swaps it in only when it
  // differs: rebuilding the game's library reruns the generator, and tests reading the content
  // meanwhile must not see it emptied.
  const bool staged = !options.stamp.empty();
  const std::string written = staged ? options.out + ".partial" : options.out;
  try {
    if (staged) {
      Output::mayReplace(options.out);
      std::error_code ec;
      // Leftovers of an interrupted run must not mix with the new files, as the hash is taken over
      // this directory.
      std::filesystem::remove_all(written, ec);
    }
    Output out(written);
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    const unsigned threads = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

    Fonts::write(out);
    Texts::write(out);
    Levels::write(out);
    // Taken before the parallel part, so it counts the fonts, texts and levels alone.
    const size_t textFiles = out.fileCount();

    const std::vector<Picture> pictures = catalogue();
    const std::vector<std::string> sounds = Sounds::files();
    // One index range covers both lists, pictures first: with 10 pictures, job 12 writes
    // sounds[2]. All jobs share `out`, so whatever they call on it must bear concurrent use.
    parallel(pictures.size() + sounds.size(), threads, [&](size_t i) {
      if (i < pictures.size()) {
        Sheets::write(pictures[i], out);
      } else {
        Sounds::write(sounds[i - pictures.size()], out);
      }
    });

    size_t files = 0;
    const uint64_t hash = Output::treeHash(written, &files);
    if (staged) Output::replace(options.out, written, hash, files);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::map<std::string, size_t> groups;
    size_t descriptors = 0;
    for (const Picture& p : pictures) {
      ++groups[p.group];
      if (!p.descriptor.empty()) ++descriptors;
    }
    std::printf("content: %zu files in %s (%zu fonts, texts and levels, %zu pictures with %zu descriptors, %zu sounds), %.1f s on %u threads\n",
                files, options.out.c_str(), textFiles, pictures.size(), descriptors, sounds.size(), seconds, threads);
    for (const auto& [group, n] : groups) std::printf("  %-14s %zu pictures\n", group.c_str(), n);
    std::printf("  tree hash %016" PRIx64 "\n", hash);

    // Written only after the content is in place; an exception earlier skips it, so a failed run
    // leaves the stamp as it was.
    if (!options.stamp.empty()) orv::platform::Files::writeText(options.stamp, hashText(hash, files));
    if (!options.verifyStamp.empty()) {
      const std::string expected = orv::platform::Files::readText(options.verifyStamp);
      // Compares the whole text, file count and final newline included. A difference only sets the
      // exit status: the new content stays and the contact sheet is still made.
      if (expected != hashText(hash, files)) {
        std::fprintf(stderr, "orv_content_gen: %s differs from the content recorded in %s:\n  expected: %s  got:      %s",
                     options.out.c_str(), options.verifyStamp.c_str(), expected.c_str(), hashText(hash, files).c_str());
        status = 1;
      } else {
        std::printf("  same content as %s\n", options.verifyStamp.c_str());
      }
    }
    if (!options.contactSheet.empty()) {
      ContactSheet::write(options.out, pictures, options.contactSheet);
      std::printf("  contact sheet %s\n", options.contactSheet.c_str());
    }
  } catch (const orv::rt::Error& e) {
    std::fprintf(stderr, "orv_content_gen: %s\n", e.text().c_str());
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orv_content_gen: %s\n", e.what());
    status = 1;
  }
  // The handlers above only set the status, so a run that failed with one of those errors comes
  // through here too.
  draw::releaseFaces();
  return status;
}

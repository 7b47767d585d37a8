// Start-up: the steps from the command line to the command loop.
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <string>

#include "app/command_table.h"
#include "app/editor.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "platform/program_dir.h"
#include "platform/signals.h"
#include "state/editor_files.h"

// Does the process-wide setup, signals and console, before handing over to run_editor_in. The
// result is the exit status: 1 when a signal cannot be set up, 2 when the console cannot be
// settled.
int run_editor(EditorState& st, int argc, char** argv) {
    // A write past a file-size limit fails like one on a full disk, and is
    // handled as such, instead of killing the editor.
    if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return 1;
    if (!install_signal_handlers()) return 1;
    if (!settle_console(st)) return 2;
    return run_editor_in(st, program_directory(), argc, argv);
}

int run_editor_in(EditorState& st, const std::string& program_dir, int argc, char** argv) {
    st.tables.commands = command_table();
    // Text files are written in the console's encoding.
    st.files.utf8_text_files = st.console.encoding == ConsoleEncoding::utf8;
    Arguments args = read_arguments(argc, argv);
    // Tested first, so a refused option gives status 2 even when help or version is set too.
    if (args.refused) {
        report_error(st, args.refused, "不明なオプションです (使い方は kiv --help)");
        return 2;
    }
    // Help and version are answered before the home directory is looked up, so they work without
    // one.
    if (args.help) {
        print_usage(st);
        return 0;
    }
    if (args.version) {
        print_version(st);
        return 0;
    }
    std::string dir = editor_home(st, program_dir, true);
    if (dir.empty()) return 1;
    if (!build_file_names(st, dir.c_str())) {
        report_error(st, dir.c_str(), "ディレクトリ名が長すぎます");
        return 1;
    }
    // Runs after build_file_names has set the names and before open_tables uses them.
    if (dir != program_dir) {
        fall_back_to_program_dir(st.files.cell_table_name, program_dir, "celmap.dat");
        fall_back_to_program_dir(st.files.substitution_name, program_dir, "zen2zen.dat");
        fall_back_to_program_dir(st.files.import_name, program_dir, "zen2num.dat");
    }
    settle_document_name(st, args.document);
    // "." with no name settled means no last document is known. The stat only finds the reason to
    // report: its errno, or 0 when the history file is there.
    if (args.document && std::strcmp(args.document, ".") == 0 && st.files.document_name[0] == '\0' &&
        !st.files.document_name_too_long) {
        struct stat sb;
        int error = ::stat(st.files.history_name, &sb) == 0 ? 0 : errno;
        report_error(st, st.files.history_name, "前回の文書がわかりません", error);
        return 1;
    }
    if (!open_tables(st)) {
        report_error(st, st.files.cell_table_name, "点字表を開けません", errno);
        return 1;
    }
    // The lock comes first: only under it does a marker found mean a cut-off session, not a
    // running one. The look must precede open_document, since it sets resume_work for the opening.
    if (!lock_work_file(st) || !look_for_cut_off_work(st)) {
        flush_all(st);
        return 1;
    }
    int status = open_document(st);
    if (status != 0) {
        flush_all(st);
        return status;
    }
    return command_loop(st);
}

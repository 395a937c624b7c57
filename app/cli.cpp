/*
 * This is the command-line front end. Run takes out the --yes and --no flags, answers --version
 * and the help requests, opens the project named in the environment, and then hands control to one
 * run function per command. Each run function adds its normal output to the out string, writes
 * messages and errors to standard error, and returns kDone, kRefused or kFailure. Most commands
 * follow the same order: configure, check the start-up string with usable, build a CPtpDoc, start
 * it, act on it, and for the storing commands finish with store. Questions go through a
 * host::MessageService installed for a scope; the per-command services answer one question with
 * Yes and pass every other question to StderrMessages.
 */
#include "app/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <thread>

#include "app/configuration.h"
#include "app/startup_string.h"
#include "document/ptp_doc.h"
#include "pages/apply_values.h"
#include "printer/messages_model.h"
#include "resources/strings.h"
#include "sdb/dump.h"
#include "view/printout.h"
#include "view/protocol_sheet.h"
#include "document/record_fields.h"
#include "document/transfer_file.h"
#include "host/messages.h"
#include "host/project.h"
#include "online/driver_info.h"
#include "online/driver_jobs.h"
#include "online/driver_load.h"
#include "online/firmware_session.h"
#include "online/online_connection.h"
#include "online/station_trouble.h"
#include "view/frame_commands.h"

namespace cli {
namespace {

// The overview of all commands. It is printed by help with no command, by --help or -h, and after
// an unknown command. A call with no arguments at all prints it too, but ends with kFailure.
const char* kUsage =
    "Aufruf: ptpcfg [--yes|--no] BEFEHL ...\n"
    "  show STARTUP                 Start und Laden wie im Programm, dann alle Felder als name=wert\n"
    "  show --pages STARTUP         die Seiten des Protokolldialogs mit ihren Werten, so wie set sie nimmt\n"
    "  set STARTUP [NAME=WERT ...]  Werte wie auf den Seiten übernehmen, prüfen und speichern\n"
    "      [--file DATEI|-]         (Werte auch zeilenweise aus einer Datei; ohne Werte: das Geladene speichern)\n"
    "  protocol STARTUP NAME        das Protokoll wechseln (mit Defaultwerten) und speichern\n"
    "  texts STARTUP import DATEI    Meldetexte aus einer Text-Datei (.ptp) in den Text-SDB und speichern\n"
    "  texts STARTUP export DATEI    die Meldetexte des Text-SDB als Text-Datei (.ptp) schreiben\n"
    "  print STARTUP [--pdf DATEI]  der Parameterausdruck des Moduls, Zeile für Zeile, oder gedruckt als PDF\n"
    "  sdb DATEI                    eine Datenübergabedatei entschlüsseln und ausgeben\n"
    "  online STARTUP firmware-update HEADER_UPD  die Firmware des Update-Satzes auf die Baugruppe laden\n"
    "  online STARTUP driver-info   Treiber-Name und -Version auf der Baugruppe und auf dem PG\n"
    "  online STARTUP driver-load   den ladbaren Treiber auf die Baugruppe laden\n"
    "  help [BEFEHL]                diese Übersicht oder die Beschreibung eines Befehls\n"
    "  --help                       diese Übersicht\n"
    "  --version                    Programmname und Version\n"
    "STARTUP ist die Start-Parameterzeichenkette (durch Kommas getrennt), wie rackplan startup-string sie ausgibt.\n"
    "Das Projekt ist das in QORB4_PROJECT genannte. Fragen beantwortet --yes oder --no (sonst die Antwort,\n"
    "die nichts ändert). Exit-Codes: 0 erledigt, 2 abgelehnt, 1 anderer Fehler.\n";

// Pairs a command name with its description. runHelp matches the name exactly, so case matters.
struct CommandHelp {
    const char* name;
    const char* text;
};

// runHelp searches this table in order and stops at the first entry whose name matches. Run also
// answers "CMD --help" from this table, so a command without an entry here gets the
// unknown-command reply.
const CommandHelp kCommandHelp[] = {
    {"show",
     "ptpcfg show STARTUP\n"
     "  Startet wie das Programm mit der Start-Parameterzeichenkette STARTUP, lädt die gespeicherten Parameter\n"
     "  des Moduls und gibt die Kennung, jedes Feld des Protokoll-, Drucker- und Kopfsatzes, die Blocklängen und\n"
     "  den Zustand des Text-SDB aus, eine Zeile name=wert je Feld.\n"
     "ptpcfg show --pages STARTUP\n"
     "  Gibt die Seiten des Protokolldialogs des Moduls aus: je Seite eine Kommentarzeile \"# ...\", dann jedes\n"
     "  Feld als NAME=WERT in den Einheiten der Seite (Zeiten in ms, Baudrate in Bit/s, Listen mit ihrem Text,\n"
     "  Zeichen hexadezimal). Die Ausgabe kann unverändert an \"ptpcfg set STARTUP --file DATEI\" gegeben werden\n"
     "  und speichert dann denselben Block.\n"},
    {"set",
     "ptpcfg set STARTUP [NAME=WERT ...] [--file DATEI|-]\n"
     "  Lädt die Parameter des Moduls, öffnet dessen Protokolldialog und übernimmt jeden Wert so, wie die Seite,\n"
     "  die ihn hat, ihn nimmt: Seite für Seite in der Reihenfolge der Seiten, auf einer Seite die Auswahlfelder\n"
     "  vor den Werten, die von ihnen abhängen, gleich in welcher Reihenfolge die Werte angegeben sind. Dann\n"
     "  laufen die Prüfungen der Seiten und des Dialogs wie bei OK, und das Ergebnis wird gespeichert\n"
     "  (\"Speichern\"). Namen sind die Feldnamen des Protokollsatzes (mit oder ohne \"CDb.\"), beim Drucker auch\n"
     "  CDbdr.byLeftMargin, CDbdr.byLinesPerPage und CDbdr.byLineEnd; \"ptpcfg show --pages\" zeigt sie alle.\n"
     "  --file liest weitere NAME=WERT-Zeilen aus einer Datei (\"-\": Standardeingabe); Leerzeilen und Zeilen mit\n"
     "  \"#\" am Anfang zählen nicht. Ein abgelehnter Wert gibt seine Meldung aus, endet mit 2 und speichert nichts.\n"
     "  Ein doppelt angegebener oder unbekannter Name wird abgelehnt. Ohne Werte wird das Geladene gespeichert.\n"},
    {"protocol",
     "ptpcfg protocol STARTUP NAME\n"
     "  Lädt die Parameter des Moduls und wechselt sein Protokoll wie die Protokoll-Liste des Fensters: NAME ist\n"
     "  ein Eintrag der Liste (3964(R), ASCII, RK512, DRUCKER oder der Name eines installierten ladbaren\n"
     "  Treibers, Groß-/Kleinschreibung gleich). Die Daten des alten Protokolls gehen verloren, das neue wird mit\n"
     "  Defaultwerten geladen und gespeichert. Die Frage danach beantwortet der Befehl selbst mit Ja, mit --no\n"
     "  mit Nein (dann ändert sich nichts, Exit-Code 2). Ein Protokoll, das die Baugruppe nicht hat, wird\n"
     "  abgelehnt und die Liste ausgegeben. Ein CP 731 bis Erzeugnisstand 1 speichert einen neuen ladbaren\n"
     "  Treiber erst, wenn der Treiber auf die Baugruppe geladen ist (Frage 2044; mit Nein: nichts gespeichert,\n"
     "  Exit-Code 2).\n"},
    {"texts",
     "ptpcfg texts STARTUP import DATEI\n"
     "  Lädt die Parameter eines Moduls mit dem Druckerprotokoll und liest die Text-Datei DATEI so, wie der\n"
     "  Dialog Meldungen sie liest: erste Zeile die Versionsnummer n.n, dann je Zeile Nummer:Text (Zeichensatz\n"
     "  Windows-1252, Zeilenende CR LF oder LF). Die Meldungen des Dialogs (543, 544, 546, 548, 549) erscheinen\n"
     "  auf der Standardfehlerausgabe; eine mehrfach vorhandene Nummer behält ihren ersten Text, mit --yes\n"
     "  ersetzt der spätere ihn. Der Name des Text-SDB ist der Dateiname ohne Erweiterung in Großbuchstaben\n"
     "  (höchstens 8 Zeichen, sonst 540 und Exit-Code 2). Die gelesenen Meldungen ersetzen den Text-SDB des\n"
     "  Moduls, und das Ergebnis wird gespeichert (\"Speichern\"). Online wird nichts gespeichert (Exit-Code 2).\n"
     "ptpcfg texts STARTUP export DATEI\n"
     "  Schreibt die Meldetexte des Text-SDB des Moduls als Text-Datei DATEI, wie OK im Dialog Meldungen mit\n"
     "  \"Datei\" sie schreibt: die Versionsnummer des Text-SDB, dann je Meldung Nummer:Text, jede Zeile mit\n"
     "  CR LF. Ein Modul ohne Text-SDB ergibt eine Datei mit der Version 0.1 und ohne Meldungen. Eine so\n"
     "  geschriebene Datei wird von import unverändert wieder eingelesen.\n"},
    {"print",
     "ptpcfg print STARTUP [--pdf DATEI]\n"
     "  Startet wie das Programm mit der Start-Parameterzeichenkette STARTUP, lädt die gespeicherten Parameter\n"
     "  des Moduls und gibt den Parameterausdruck aus, wie Drucken und Seitenansicht ihn zeigen: Kopf mit der\n"
     "  Kennung des Moduls, dann der Abschnitt des Protokolls (beim Drucker mit Seitenlayout, Zeichensatz,\n"
     "  Steuerzeichen und Meldungstexten, bei einem ladbaren Treiber mit den Zeilen des Treibers), eine Zeile\n"
     "  je Ausdruckzeile. Es wird nichts gespeichert.\n"
     "  --pdf schreibt statt dessen die gedruckten Seiten in die PDF-Datei DATEI (A4, mit Seitenrahmen, den\n"
     "  Texten der Seiteneinrichtung und Seitennummern), ohne Bildschirm. Kann die Datei nicht geschrieben\n"
     "  werden, sagt der Befehl warum und endet mit 1; eine vorhandene Datei bleibt dann unverändert.\n"},
    {"sdb",
     "ptpcfg sdb DATEI\n"
     "  Entschlüsselt eine Datenübergabedatei (Datensatz-Container oder Abschnittsdatei) und gibt Verzeichnis,\n"
     "  Blockköpfe, Offset-Tabellen, Teilblocklängen, die Felder der Sätze und die Texte aus.\n"},
    {"online",
     "ptpcfg online STARTUP firmware-update HEADER_UPD\n"
     "  Startet wie das Programm, liest den Firmware-Stand der Baugruppe (über die Station, die der\n"
     "  Zugangspunkt Y5ONLINE nennt) und lädt die Firmware des Update-Satzes, dessen Index-Datei HEADER_UPD\n"
     "  ist (header.upd, daneben bg_abl.upd und die Firmware-Datei), wie \"&Firmware laden\" im Dialog\n"
     "  Firmware-Update: Prüfung des Update-Satzes, die CPU muss im STOP sein, dann die Blöcke in den\n"
     "  Datensatz 239. Der Fortschritt steht auf der Standardfehlerausgabe, die Meldungen ebenso. Die Frage\n"
     "  2033 beantwortet der Befehl selbst mit Ja, mit --no mit Nein. Exit-Code 0 nach 2035, 2 wenn der\n"
     "  Update-Satz, die Antwort oder der Zustand der CPU das Laden verhindert, sonst 1.\n"
     "ptpcfg online STARTUP driver-info\n"
     "  Startet wie das Programm und zeigt, was der Dialog des Treiber-Knopfes zeigt: den auf dem PG\n"
     "  installierten Treiber (pg.name, pg.version) und den Treiber auf der Baugruppe (module.name,\n"
     "  module.version, gelesen aus dem Datensatz 200; \"- - - -\" wenn die Baugruppe keinen hat). Beim\n"
     "  CP 831-2 statt der Baugruppe den im Projekt gespeicherten Treiber (project.name, project.version),\n"
     "  ohne Verbindung. Ohne Verbindung Meldung 2002 und Exit-Code 1.\n"
     "ptpcfg online STARTUP driver-load\n"
     "  Lädt den projektierten ladbaren Treiber wie \"Treiber laden\": die CPU muss im STOP sein, dann Code-,\n"
     "  Firmware- und Protokollteil aus den Treiberdateien blockweise in den Datensatz 200. Der Fortschritt\n"
     "  steht auf der Standardfehlerausgabe, die Meldungen ebenso; danach wird der Treiber der Baugruppe\n"
     "  gelesen und ausgegeben. Die Frage 606 beantwortet der Befehl selbst mit Ja, mit --no mit Nein.\n"
     "  Gespeichert wird nichts. Exit-Code 0 nach dem Laden, 2 wenn nichts geladen wurde (Nein, Treiber\n"
     "  schon vorhanden, kein Codeteil, CP 831-2), sonst 1.\n"},
    {"help",
     "ptpcfg help [BEFEHL]\n"
     "  Ohne BEFEHL die Übersicht aller Befehle, sonst die Beschreibung des Befehls.\n"},
};

// A file named on the command line that could not be read: missing, or why not.
std::string fileProblem(const std::string& path, int error) {
    // ENOENT gets the "does not exist" wording. Every other errno gets the generic "cannot be
    // read" wording. Both forms end with the system's strerror text.
    if (error == ENOENT) return "die Datei " + path + " gibt es nicht (" + std::strerror(error) + ")";
    return "die Datei " + path + " kann nicht gelesen werden: " + std::strerror(error);
}

// The same for a read refused by the file reader: no regular file, too long, or the system's error.
std::string readProblem(const std::string& path, const transfer::ReadResult& r) {
    // A nonzero system error goes through fileProblem. Otherwise the reader's own reason r.why
    // follows the path.
    if (r.error != 0) return fileProblem(path, r.error);
    return "die Datei " + path + " " + r.why;
}

// Appends one "name=value" line. Values that convert to std::string are appended unchanged;
// anything else goes through std::to_string, so numbers and flags come out as decimal text. For
// example, line(out, "m_nSlot", 4) adds "m_nSlot=4\n".
template <typename T>
void line(std::string& out, const char* name, const T& value) {
    out += name;
    out += '=';
    if constexpr (std::is_convertible_v<T, std::string>)
        out += value;
    else
        out += std::to_string(value);
    out += '\n';
}

// Draws the printed pages for print --pdf; set by the program that can.
printout::PdfWriter g_pdfWriter = nullptr;

}  // namespace

// Falls back to "/" when config::ProgramFolder gives an empty string, so the IniRegistry built by
// configure and runFirmwareUpdate always gets a folder.
std::string ExecutableFolder() {
    const std::string folder = config::ProgramFolder();
    return folder.empty() ? std::string("/") : folder;
}

// Until a writer is set, g_pdfWriter stays nullptr and runPrint refuses --pdf before anything is
// loaded.
void SetPdfWriter(printout::PdfWriter writer) { g_pdfWriter = writer; }

// Builds the output of show without --pages. The lines come in a fixed order: the document's
// identification members, then title and modified state, then the fields of the protocol record
// and of the head. The printer record appears only for kProtPrinter. After that come the block
// lengths, the text flag, the text head under the "TextHead." prefix, and the text name.
std::string ShowDocument(const CPtpDoc& d) {
    std::string out;
    line(out, "m_szTransferFile", d.m_szTransferFile);
    line(out, "m_bFromProject", d.m_bFromProject);
    line(out, "m_nModuleType", d.m_nModuleType);
    line(out, "m_nProtocol", d.m_nProtocol);
    line(out, "m_nInterfaceCode", d.m_nInterfaceCode);
    line(out, "m_nInterfaceNo", d.m_nInterfaceNo);
    line(out, "m_szModuleName", d.m_szModuleName);
    line(out, "m_szOrderNo", d.m_szOrderNo);
    line(out, "m_szInterfaceName", d.m_szInterfaceName);
    line(out, "m_szStationName", d.m_szStationName);
    line(out, "m_strRack", d.m_strRack);
    line(out, "m_strSlot", d.m_strSlot);
    line(out, "m_nRack", d.m_nRack);
    line(out, "m_nSlot", d.m_nSlot);
    line(out, "m_bOnline", d.m_bOnline);
    line(out, "m_nStationAddress", d.m_nStationAddress);
    line(out, "m_hModuleObject", d.m_hModuleObject);
    line(out, "m_bExtendedModule", d.m_bExtendedModule);
    line(out, "m_nDriverParts", d.m_nDriverParts);
    line(out, "m_nDriverHwMask", d.m_nDriverHwMask);
    line(out, "m_strStationPath", d.m_strStationPath);
    line(out, "m_strModuleObjectName", d.m_strModuleObjectName);
    line(out, "m_nProductVersion", d.m_nProductVersion);
    line(out, "Title", d.GetTitle());
    // IsModified is turned into 1 or 0 here, so the line has the same form as the other flags.
    line(out, "Modified", d.IsModified() ? 1 : 0);
    line(out, "m_bSaveOnExit", d.m_bSaveOnExit);
    out += FormatFields(DescribeDb(d.m_CurParams));
    out += FormatFields(DescribeHead(d.m_CurHead));
    if (d.m_nProtocol == kProtPrinter) out += FormatFields(DescribeDbdr(d.m_CurPrinter));
    std::string lengths;
    // Joins the lengths with commas and no trailing comma; {12,40,8} gives "12,40,8". An empty
    // vector gives "BlockLengths=".
    for (size_t i = 0; i < d.BlockLengths.size(); ++i) lengths += (i ? "," : "") + std::to_string(d.BlockLengths[i]);
    line(out, "BlockLengths", lengths);
    line(out, "m_bTextPresent", d.m_bTextPresent);
    out += FormatFields(DescribeHead(d.m_TextHead, "TextHead."));
    out += FormatFields(DescribeTex(d.m_CurTextName));
    return out;
}

namespace {

// Start-up as the window program does it; false when the program would end.
// A start-up string the command can start on; otherwise the reason on standard error. Checked
// before the document is made, so that nothing else is said first.
bool usable(const std::string& line) {
    // NotFromTheHost is asked first. Only when it returns no reason is Unusable asked, and it is
    // told whether a project is open. An empty reason at the end means the string can be used.
    std::string why = startup::NotFromTheHost(line);
    if (why.empty()) why = startup::Unusable(line, host::currentProject() != nullptr);
    if (why.empty()) return true;
    std::fprintf(stderr, "ptpcfg: %s\n", why.c_str());
    return false;
}

// Success is a zero result from ParseStartupString. Callers turn false into kFailure without
// printing anything of their own.
bool start(CPtpDoc& doc, const std::string& line) { return doc.ParseStartupString(line) == 0; }

// Start-up of a command that stores: the module's stored block is held from loading to
// storing, so a second run waits for this one and then loads what it stored, and nothing
// stored in between is overwritten unasked.
bool startToStore(CPtpDoc& doc, const std::string& line) {
    // Both flags are set before start runs, because the hold covers loading, and loading happens
    // inside that call. store later calls ReleaseStoredBlock to end the hold.
    doc.m_bHoldStoredBlock = 1;
    doc.m_bAskBeforeOverwrite = 0;
    return start(doc, line);
}

// The application's configuration, as the window program reads it at start.
AppSettings configure() {
    // Reads the settings through an IniRegistry rooted in the executable folder and keeps only the
    // settings member of the result. Every command that builds a document calls this before
    // usable.
    host::IniRegistry registry(ExecutableFolder());
    return config::Configure(registry, "vemtro_x", nullptr).settings;
}

// Runs show. "--pages" is recognised only as the first argument after the command. After it is
// removed, exactly one start-up string must remain.
int runShow(const std::vector<std::string>& argsIn, std::string& out) {
    std::vector<std::string> a = argsIn;
    // "show STARTUP --pages" leaves two arguments and is rejected by the size check below.
    const bool pages = !a.empty() && a[0] == "--pages";
    if (pages) a.erase(a.begin());
    if (a.size() != 1) {
        std::fputs("ptpcfg show: genau eine Start-Parameterzeichenkette erwartet (ptpcfg help show)\n", stderr);
        return kFailure;
    }
    AppSettings app = configure();
    if (!usable(a[0])) return kFailure;
    CPtpDoc doc(app);
    if (!start(doc, a[0])) return kFailure;
    if (!pages) {
        out += ShowDocument(doc);
        return kDone;
    }
    // A null sheet means there are no pages for this module and protocol. This is reported as a
    // failure, not as empty output.
    auto sheet = OpenProtocolSheet(doc);
    if (!sheet) {
        std::fputs("ptpcfg show --pages: für dieses Modul und Protokoll gibt es keine Parameterseiten\n", stderr);
        return kFailure;
    }
    // Notices raised while the sheet opens go to standard error as "id: text". Standard output
    // keeps only the NAME=VALUE listing, so it can be fed back through set --file.
    for (const auto& notice : sheet->openingNotices())
        std::fprintf(stderr, "%d: %s\n", notice.messageId, rules::messageText(notice).c_str());
    // The printer record is passed only for the printer protocol, so its CDbdr fields appear only
    // on such modules.
    out += rules::describePages(*sheet, doc.m_nProtocol == kProtPrinter ? &doc.m_CurPrinter : nullptr);
    return kDone;
}

// Runs print. --pdf may appear anywhere and takes the next argument as the file name. Every other
// argument is collected in a.
int runPrint(const std::vector<std::string>& argsIn, std::string& out) {
    std::vector<std::string> a;
    std::string pdf;
    bool toPdf = false;
    for (size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] != "--pdf") {
            a.push_back(argsIn[i]);
            continue;
        }
        // A second --pdf, a --pdf with nothing after it, or an empty file name is refused. For
        // example, "print S --pdf" gives i + 1 == size.
        if (toPdf || i + 1 >= argsIn.size() || argsIn[i + 1].empty()) {
            std::fputs("ptpcfg print: --pdf erwartet genau einen Dateinamen (ptpcfg help print)\n", stderr);
            return kFailure;
        }
        toPdf = true;
        // The pre-increment skips the file name, so it is not taken as the start-up string.
        pdf = argsIn[++i];
    }
    if (a.size() != 1) {
        std::fputs("ptpcfg print: genau eine Start-Parameterzeichenkette erwartet (ptpcfg help print)\n", stderr);
        return kFailure;
    }
    // This is checked before configuration and start-up, so a program without a PDF writer loads
    // nothing.
    if (toPdf && !g_pdfWriter) {
        std::fputs("ptpcfg print: dieses Programm kann keine PDF-Dateien schreiben\n", stderr);
        return kFailure;
    }
    AppSettings app = configure();
    if (!usable(a[0])) return kFailure;
    CPtpDoc doc(app);
    if (!start(doc, a[0])) return kFailure;
    if (toPdf) {
        // The writer fills printed as it draws. That record is then passed to RecordPrintedPages.
        const printout::PrintSource source = printout::SourceOf(doc);
        printout::PrintedPages printed;
        const std::string problem = g_pdfWriter(source, pdf, printed);
        if (!problem.empty()) {
            std::fprintf(stderr, "ptpcfg print: %s\n", problem.c_str());
            return kFailure;
        }
        // the file is written; a project that refuses the page layout's record does not undo it
        if (!printout::RecordPrintedPages(source, printed) && host::currentProject())
            std::fprintf(stderr, "ptpcfg print: das Seitenlayout wurde nicht ins Projekt geschrieben: %s\n",
                         host::currentProject()->lastError().c_str());
        return kDone;
    }
    // Without --pdf, each printout line is written followed by a newline.
    for (const auto& l : printout::BuildPrintout(doc)) {
        out += l;
        out += '\n';
    }
    return kDone;
}

// Stores the document as "Speichern" does. A store the user declined (a CP 731 whose new
// driver is not loaded yet, question 2044 answered No) stores nothing and says so.
int store(CPtpDoc& doc, const char* command) {
    // A Store result other than exactly 1, or a release of the held block that fails, ends with
    // kFailure. ReleaseStoredBlock runs only after Store has returned 1.
    if (doc.Store() != 1 || !doc.ReleaseStoredBlock()) return kFailure;
    // A Store that returned 1 while the document is still marked modified is treated as the
    // declined case and reported as kRefused. runSet sets the flag before calling here, so a flag
    // still set after Store means the store was declined.
    if (doc.IsModified()) {
        std::fprintf(stderr, "ptpcfg %s: es wurde nichts gespeichert\n", command);
        return kRefused;
    }
    return kDone;
}

// A settings file holds a line a field: a few KB. Anything much longer is no settings file.
constexpr size_t kSettingsFileLimit = 64 * 1024;

// NAME=VALUE arguments and the lines of --file, in the order given.
bool readValues(const std::vector<std::string>& a, std::vector<rules::NameValue>& values) {
    // Command-line pairs and file lines are appended in the order they appear. --file may appear
    // more than once. A false return has already printed its reason.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--file") {
            // A --file that is the last argument has no file name and fails.
            if (i + 1 >= a.size()) {
                std::fputs("ptpcfg set: --file ohne Datei\n", stderr);
                return false;
            }
            const std::string& file = a[++i];
            std::string text;
            if (file == "-") {
                // standard input, bounded like a file
                text.resize(kSettingsFileLimit + 1);
                std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
                // gcount is the number of bytes actually read. Shorter input that ends at end of
                // file shrinks the buffer to its real size.
                text.resize(static_cast<size_t>(std::cin.gcount()));
                if (text.size() > kSettingsFileLimit) {
                    std::fprintf(stderr, "ptpcfg set: die Standardeingabe ist länger als %zu Bytes\n", kSettingsFileLimit);
                    return false;
                }
            } else {
                // ReadWholeFile gets the same limit. Any status other than Ok is reported through
                // readProblem, which picks the system error or the reader's reason.
                const transfer::ReadResult r = transfer::ReadWholeFile(file, kSettingsFileLimit);
                if (r.status != transfer::ReadStatus::Ok) {
                    std::fprintf(stderr, "ptpcfg set: %s\n", readProblem(file, r).c_str());
                    return false;
                }
                text.assign(r.bytes.begin(), r.bytes.end());
            }
            // A nonzero badLine is the line number printed in the message. Zero means every line
            // parsed.
            const rules::ParsedLines lines = rules::parseLines(text);
            if (lines.badLine) {
                std::fprintf(stderr, "ptpcfg set: %s, Zeile %d ist keine Angabe NAME=WERT\n", file.c_str(), lines.badLine);
                return false;
            }
            // File values go after everything read before them, so their position among the
            // arguments is kept.
            values.insert(values.end(), lines.values.begin(), lines.values.end());
            continue;
        }
        // Every argument that is not --file or its file name must parse as NAME=VALUE.
        auto nv = rules::parseAssignment(a[i]);
        if (!nv) {
            std::fprintf(stderr, "ptpcfg set: \"%s\" ist keine Angabe NAME=WERT (ptpcfg help set)\n", a[i].c_str());
            return false;
        }
        values.push_back(*nv);
    }
    return true;
}

// Runs set. a[0] is the start-up string and the rest are values. The values are read and parsed
// before configuration and loading, so a malformed argument fails before the module is touched.
int runSet(const std::vector<std::string>& a, std::string& out) {
    if (a.empty()) {
        std::fputs("ptpcfg set: Start-Parameterzeichenkette erwartet (ptpcfg help set)\n", stderr);
        return kFailure;
    }
    std::vector<rules::NameValue> values;
    if (!readValues(std::vector<std::string>(a.begin() + 1, a.end()), values)) return kFailure;
    AppSettings app = configure();
    if (!usable(a[0])) return kFailure;
    CPtpDoc doc(app);
    if (!startToStore(doc, a[0])) return kFailure;
    // Online documents are refused after start, with nothing stored.
    if (doc.m_bOnline) {
        std::fputs("ptpcfg set: online wird nichts gespeichert\n", stderr);
        return kRefused;
    }
    // With no values, applyValues is skipped and the loaded state is stored as it is.
    if (!values.empty()) {
        // The document's records are replaced only when r.ok. A refused value leaves m_CurParams
        // and m_CurPrinter as loaded.
        const rules::ApplyResult r = rules::applyValues(SheetContextFor(doc), doc.m_CurParams, doc.m_CurPrinter, values);
        // Notices are printed in every case, including before a refusal.
        for (const auto& notice : r.notices) std::fprintf(stderr, "%d: %s\n", notice.messageId, rules::messageText(notice).c_str());
        if (!r.ok) {
            // A refusal prints its message id and text, plus a correction line when one is given,
            // and ends with kRefused without storing.
            std::fprintf(stderr, "%d: %s\n", r.refusal.messageId, r.text.c_str());
            if (!r.correction.empty()) std::fprintf(stderr, "ptpcfg set: %s\n", r.correction.c_str());
            return kRefused;
        }
        doc.m_CurParams = r.db;
        doc.m_CurPrinter = r.dr;
    }
    // The flag is set even when no value changed, so Store writes the loaded block and store can
    // read a flag that is still set afterwards as a declined store.
    doc.SetModifiedFlag(true);
    if (const int rc = store(doc, "set"); rc != kDone) return rc;
    out += "gespeichert\n";
    return kDone;
}

// Upper case of the ASCII letters, for comparing list texts.
std::string upper(std::string s) {
    // Only ASCII a to z are changed, so "rk512" becomes "RK512". Other bytes, such as non-ASCII
    // letters, are compared unchanged.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Naming the protocol is the user's Yes to the question before the change (561); every other
// question is answered as --yes / --no say.
class ConfirmProtocolChange : public host::MessageService {
public:
    // next_ is a StderrMessages built with the same answer, so every other question is answered as
    // the flags say.
    explicit ConfirmProtocolChange(host::StderrMessages::Answer answer) : answer_(answer), next_(answer) {}
    int show(const host::Message& m) override {
        // With --no, question 561 also goes to next_ and gets that answer. Otherwise 561 is
        // printed and answered Yes.
        if (m.id != kProtocolChangeQuestion || answer_ == host::StderrMessages::Answer::No) return next_.show(m);
        std::fprintf(stderr, "%d: %s\n", m.id, m.text.c_str());
        return host::kYes;
    }

private:
    static constexpr int kProtocolChangeQuestion = 561;
    host::StderrMessages::Answer answer_;
    host::StderrMessages next_;
};

// Runs protocol. The confirming service is installed before the argument checks and stays for the
// whole call, in place of the one Run installed.
int runProtocol(const std::vector<std::string>& a, std::string& out, host::StderrMessages::Answer answer) {
    ConfirmProtocolChange confirm(answer);
    host::ScopedMessageService scope(confirm);
    if (a.size() != 2) {
        std::fputs("ptpcfg protocol: Start-Parameterzeichenkette und Protokoll erwartet (ptpcfg help protocol)\n", stderr);
        return kFailure;
    }
    AppSettings app = configure();
    if (!usable(a[0])) return kFailure;
    CPtpDoc doc(app);
    if (!startToStore(doc, a[0])) return kFailure;
    if (doc.m_bOnline) {
        std::fputs("ptpcfg protocol: online kann das Protokoll nicht gewechselt werden\n", stderr);
        return kRefused;
    }
    const ProtocolItem* chosen = nullptr;
    std::string offered;
    // Compares list texts case-insensitively and builds the list of offered names for the error
    // message in the same pass. If two entries matched, the later one would be chosen.
    for (const auto& item : doc.m_ProtocolList) {
        if (upper(item.text) == upper(a[1])) chosen = &item;
        offered += (offered.empty() ? "" : ", ") + item.text;
    }
    if (!chosen) {
        std::fprintf(stderr, "ptpcfg protocol: \"%s\" ist kein Protokoll dieser Baugruppe; möglich: %s\n", a[1].c_str(),
                     offered.c_str());
        return kRefused;
    }
    // Unchanged ends with kDone and no store. Declined ends with kRefused and Failed with
    // kFailure. Only Changed goes on to store.
    switch (doc.ChangeProtocol(chosen->code)) {
    case CPtpDoc::ProtocolChange::Unchanged:
        out += "unverändert: " + chosen->text + "\n";
        return kDone;
    case CPtpDoc::ProtocolChange::Declined: return kRefused;
    case CPtpDoc::ProtocolChange::Failed: return kFailure;
    case CPtpDoc::ProtocolChange::Changed: break;
    }
    if (const int rc = store(doc, "protocol"); rc != kDone) return rc;
    out += "gespeichert: " + chosen->text + "\n";
    return kDone;
}

// Shows a message of the messages dialog under its caption; true for Yes to a question.
bool showTextMessage(const printer::TextMessage& m) {
    // True only when the answer is kYes. Messages that are not questions are shown the same way
    // and their result ignored.
    return host::showMessage(res::text(printer::kMsgCaption), m.id, m.inserts) == host::kYes;
}

// The message texts of a printer module: a text file read into the text SDB as the messages
// dialog reads it, then stored; or the text SDB written as a text file.
int runTexts(const std::vector<std::string>& a, std::string& out) {
    // Runs texts. Exactly three arguments are needed: the start-up string, import or export, and
    // the file.
    if (a.size() != 3 || (a[1] != "import" && a[1] != "export")) {
        std::fputs("ptpcfg texts: Start-Parameterzeichenkette, import oder export und eine Datei erwartet (ptpcfg help texts)\n",
                   stderr);
        return kFailure;
    }
    const bool import = a[1] == "import";
    const std::string& file = a[2];
    std::string title, contents;
    if (import) {
        // the checks of the file dialog before the messages dialog opens
        title = std::filesystem::path(file).stem().string();
        if (const auto refusal = printer::CheckFileTitle(title)) {
            showTextMessage(*refusal);
            return kRefused;
        }
        std::string why;
        std::optional<std::string> read;
        // importing needs a file there (only the dialog makes a new one)
        if (transfer::RegularFile(file, &why)) read = printer::ReadTextFile(file, &why);
        if (!read) {
            std::fprintf(stderr, "ptpcfg texts: %s %s; nichts gespeichert\n", file.c_str(), why.c_str());
            return kFailure;
        }
        contents = *read;
    }
    // For export, title and contents stay empty and no file is read. For import, the file has
    // already been checked and read before the document is built.
    AppSettings app = configure();
    if (!usable(a[0])) return kFailure;
    CPtpDoc doc(app);
    // Only import holds the stored block through startToStore, because only import stores.
    if (!(import ? startToStore(doc, a[0]) : start(doc, a[0]))) return kFailure;
    // Refused unless the protocol is the printer or a driver with texts.
    if (doc.m_nProtocol != kProtPrinter && !doc.DriverHasTexts()) {
        std::fputs("ptpcfg texts: das Protokoll des Moduls druckt keine Meldetexte\n", stderr);
        return kRefused;
    }
    // The online check applies only to import. Export also runs on an online module.
    if (import && doc.m_bOnline) {
        std::fputs("ptpcfg texts: online wird nichts gespeichert\n", stderr);
        return kRefused;
    }
    // setup.data is only the raw pointer from data, so data must stay alive while model is used.
    // Declaring it before model in this scope ensures that.
    const auto data = printer::TextDataOf(doc);
    printer::MessagesModel::Setup setup;
    setup.source = import ? printer::TextSource::File : printer::TextSource::Sdb;
    setup.limits = printer::LimitsOf(doc);
    setup.data = data.get();
    setup.fileTitle = title;
    setup.fileContents = contents;
    // The model reads the file for import or the SDB for export. Questions raised while reading,
    // such as duplicate numbers, go through showTextMessage and so follow --yes and --no.
    printer::MessagesModel model(setup, showTextMessage);
    // The count is taken right after construction, for example "12 Meldungen", and is used in both
    // kinds of result line.
    const std::string count = std::to_string(model.list().count()) + " Meldungen";
    if (!import) {
        // BuildTextFile may refuse; the refusal is shown and nothing is written.
        const printer::BuiltTextFile built = printer::BuildTextFile(model.version(), model.list());
        if (built.refusal) {
            showTextMessage(*built.refusal);
            return kRefused;
        }
        std::string error;
        if (!printer::WriteTextFile(file, built.bytes, &error)) {
            std::fprintf(stderr, "ptpcfg texts: die Datei kann nicht geschrieben werden: %s\n", error.c_str());
            return kFailure;
        }
        out += "geschrieben: " + count + "\n";
        return kDone;
    }
    // OK with "SDB": the checks of OK, then the text SDB built from the list
    if (!model.checkOk(showTextMessage).accepted) return kRefused;
    // finishToSdb must run before result is taken. ApplyTextData puts that result into the
    // document, and store then saves it.
    model.finishToSdb();
    printer::ApplyTextData(doc, model.result());
    if (const int rc = store(doc, "texts"); rc != kDone) return rc;
    out += "gespeichert: " + count + "\n";
    return kDone;
}

// Naming the command is the user's Yes to the question before it acts; every other question is
// answered as --yes / --no say.
class ConfirmQuestion : public host::MessageService {
public:
    // The same arrangement as ConfirmProtocolChange, but for the question id given at
    // construction.
    ConfirmQuestion(int id, host::StderrMessages::Answer answer) : id_(id), answer_(answer), next_(answer) {}
    int show(const host::Message& m) override {
        // With --no, the chosen question also goes to next_. Otherwise it is printed and answered
        // Yes.
        if (m.id != id_ || answer_ == host::StderrMessages::Answer::No) return next_.show(m);
        std::fprintf(stderr, "%d: %s\n", m.id, m.text.c_str());
        return host::kYes;
    }

private:
    int id_;
    host::StderrMessages::Answer answer_;
    host::StderrMessages next_;
};

// The progress of a transfer as one line on standard error, rewritten in place.
class FirmwareProgress : public online::HostFirmwareView {
public:
    // Closes an open progress line first, so the message starts on a line of its own.
    void Message(int id, const std::vector<std::string>& inserts) override {
        endLine();
        HostFirmwareView::Message(id, inserts);
    }
    void Progress(int percent) override {
        // A repeated percentage is skipped. last_ starts at -1, so the first value, even 0, is
        // printed.
        if (percent == last_) return;
        last_ = percent;
        // \r returns to the start of the same line and %3d pads the number; 7 shows as "  7 %".
        std::fprintf(stderr, "\rFirmware laden: %3d %%", percent);
        std::fflush(stderr);
        open_ = true;
    }
    // Prints the newline only while a progress line is open, so calling it twice adds no blank
    // line.
    void endLine() {
        if (open_) std::fputc('\n', stderr);
        open_ = false;
    }

private:
    int last_ = -1;
    bool open_ = false;
};

// The firmware update of the module: its version, then the transfer as "&Firmware laden" runs it.
int runFirmwareUpdate(CPtpDoc& doc, const std::string& indexPath, std::string& out) {
    // Refused when the document reports that the firmware update is not enabled.
    if (!FirmwareUpdateEnabled(doc)) {
        std::fputs("ptpcfg online: diese Baugruppe hat kein Firmware-Update (oder das Modul ist online)\n", stderr);
        return kRefused;
    }
    // A nonzero refusal is shown as a message and the command ends refused before any connection
    // is made.
    if (const int refusal = FirmwareUpdateRefusal(doc)) {
        host::showMessage(res::text(614), refusal);
        return kRefused;
    }
    // The error title is set before the module is read, so errors raised from here on carry the
    // firmware caption.
    AUTSetErrorTitle(res::text(online::kFwCaption));
    const online::ModuleInfo info = online::ReadModuleInfo(doc);
    // The current version is printed only when the module answered. kNoVersion stands in when it
    // reported none.
    if (info.connected) out += "aktueller BG-FW-Stand: " + info.version.value_or(online::kNoVersion) + "\n";
    out += "ausgewählter FW-Stand: " + online::SelectUpdateSet(indexPath).version + "\n";
    online::FirmwareTarget target;
    target.smallRecord = online::FirmwareModelOf(doc).first;
    target.moduleAddress = online::FirmwareModuleAddress(doc);
    target.mpiAddress = doc.m_nStationAddress;
    // Marked only when the module was reached and reported no version. An unreachable module does
    // not count.
    target.moduleWithoutFirmware = info.connected && !info.version;
    host::IniRegistry registry(ExecutableFolder());
    FirmwareProgress view;
    // The connection is built before the transfer because the transfer takes its channel. Both
    // live until the end of this function.
    online::FirmwareConnection connection(doc, online::FirmwareConnection::Purpose::Transfer);
    online::FirmwareTransfer transfer(connection.Channel(), target, indexPath, view, &registry);
    // The transfer's pauses are real sleeps of the given milliseconds.
    const auto outcome = online::RunFirmwareTransfer(
        transfer, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    // Ends any open progress line before the result is returned.
    view.endLine();
    // The result of the transfer is written back to the document as 1 or 0.
    doc.m_bFirmwareMissing = outcome.firmwareMissing ? 1 : 0;
    if (outcome.success) {
        out += "geladen: " + std::to_string(outcome.bytesSent) + " Bytes\n";
        return kDone;
    }
    // A failure the transfer marks as refused maps to kRefused; every other failure maps to
    // kFailure.
    return outcome.refused ? kRefused : kFailure;
}

// The module's channel while a driver command runs: the library route, else the direct route.
struct DriverConnection {
    // If the first OpenConnection call fails, it is tried again with the third argument true. The
    // channel is taken only when connected, so callers must check channel for null.
    explicit DriverConnection(CPtpDoc& doc) : connection(doc) {
        if (!connection.OpenConnection(true, false, handle, direct)) connection.OpenConnection(true, true, handle, direct);
        if (connection.Connected()) channel = connection.Channel();
    }
    ~DriverConnection() {
        // The channel is dropped before the connection is closed, so it never outlives the open
        // connection.
        channel.reset();
        if (connection.Connected()) connection.CloseConnection(handle, direct);
    }
    online::COnlineConnection connection;
    // Filled by OpenConnection and handed back to CloseConnection.
    std::uint32_t handle = 0, direct = 0;
    std::unique_ptr<online::ModuleChannel> channel;
};

// Passes every message on to the service in force and notes whether a driver job showed one.
class DriverMessages : public host::MessageService {
public:
    // next_ is the service in force at construction. The object must therefore be built before its
    // own ScopedMessageService is installed, as runDriverInfo does, or it would forward to itself.
    DriverMessages() : next_(host::messageService()) {}
    int show(const host::Message& m) override {
        // Message ids at or above kCaption count as driver messages. Every message is forwarded
        // either way.
        if (m.id >= online::driver::kCaption) driverMessage = true;
        return next_.show(m);
    }
    bool driverMessage = false;

private:
    host::MessageService& next_;
};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Writes two lines under the prefix; "pg" gives "pg.name=..." and "pg.version=...".
void driverLines(std::string& out, const char* prefix, const online::DriverShown& d) {
    out += std::string(prefix) + ".name=" + d.name + "\n";
    out += std::string(prefix) + ".version=" + d.version + "\n";
}

// What the TREIBER button's dialog shows: the installed driver and the module's (CP 831-2: the
// project's, without going online).
int runDriverInfo(CPtpDoc& doc, std::string& out) {
    // Runs driver-info. It is refused unless the protocol is a loadable driver.
    if (!isLoadableDriver(doc.m_nProtocol)) {
        std::fputs("ptpcfg online: das Protokoll des Moduls ist kein ladbarer Treiber\n", stderr);
        return kRefused;
    }
    // On a CP 831-2 no connection is opened. The installed driver and the project's driver are
    // printed and the command ends with kDone.
    if (doc.m_nModuleType == kCP8312) {
        driverLines(out, "pg", online::InstalledDriver(doc));
        driverLines(out, "project", online::ProjectDriver(doc));
        return kDone;
    }
    // a module without a loadable driver says so without a message; a failed read shows one
    DriverMessages seen;
    host::ScopedMessageService scope(seen);
    DriverConnection c(doc);
    // StartDriverDialog runs even when the channel is null, and its lines are printed either way.
    // The result is kDone only with a channel and no driver message seen.
    const online::DriverDialogStart start = online::StartDriverDialog(doc, c.channel.get(), sleepMs);
    driverLines(out, "pg", start.installed);
    driverLines(out, "module", start.module);
    return c.channel && !seen.driverMessage ? kDone : kFailure;
}

// "Treiber laden": the question, the load with its progress on standard error, the read-back.
int runDriverLoad(CPtpDoc& doc, std::string& out) {
    // Runs driver-load. It is refused for any protocol that is not a loadable driver, and for the
    // CP 831-2.
    if (!isLoadableDriver(doc.m_nProtocol) || doc.m_nModuleType == kCP8312) {
        std::fputs("ptpcfg online: auf diese Baugruppe wird kein Treiber geladen\n", stderr);
        return kRefused;
    }
    // the window offers no "Treiber laden" to a module started online, so neither does this
    if (!GoToDriverLoadEnabled(doc)) {
        std::fputs("ptpcfg online: die Baugruppe ist im Online-Betrieb gestartet; ein Treiber wird nur im "
                   "Offline-Betrieb geladen (Start-Parameterzeichenkette ohne Online-Kennung)\n",
                   stderr);
        return kRefused;
    }
    DriverConnection c(doc);
    // The installed driver is read before the channel check. Without a channel the command ends
    // with kFailure before anything is printed.
    const online::DriverDialogStart start = online::StartDriverDialog(doc, c.channel.get(), sleepMs);
    if (!c.channel) return kFailure;
    driverLines(out, "pg", start.installed);
    // Not confirming ends with kRefused before any block is sent. runOnline has already installed
    // the ConfirmQuestion service that answers questions for this command.
    if (!online::ConfirmDriverLoad(res::text(online::driver::kCaption))) return kRefused;
    online::DriverLoadJob job(*c.channel, online::DriverModuleAddress(doc), online::DriverComponentsOf(doc));
    std::string shown;  // the progress line as last written
    // Steps the job until it reports done, sleeping waitMs between steps whenever a wait is asked
    // for.
    for (;;) {
        const auto step = job.Next();
        // (past the last component the status text is empty: nothing more to show)
        if (job.total() != 0 && *job.statusText() != '\0') {
            const std::string line = std::string(job.statusText()) + " " +
                                     std::to_string(online::LoadPercent(job.total(), job.remaining())) + " %";
            if (line != shown) std::fprintf(stderr, "%s\n", line.c_str());
            shown = line;
        }
        if (step.done) break;
        if (step.waitMs > 0) sleepMs(step.waitMs);
    }
    // The module's driver is read back and printed whatever the outcome of the load.
    const online::ReadBack back = online::ReadBackAfterLoad(doc, *c.channel, sleepMs);
    driverLines(out, "module", back.module);
    // Loaded ends with kDone and Failed with kFailure. Any other end, such as a driver that is
    // already present, ends with kRefused.
    switch (job.end()) {
    case online::DriverLoadJob::End::Loaded: return kDone;
    case online::DriverLoadJob::End::Failed: return kFailure;
    default: return kRefused;
    }
}

// A job's own messages name what failed; what stood between the program and the station, and
// that it is still waiting for one, is said in plain words besides.
class StationNotes {
public:
    // Installs the slow-station notice for this object's lifetime. The wait is shown in whole
    // seconds, rounded up: 2500 ms shows as 3 s and 3000 ms as 3 s.
    StationNotes() {
        online::SetSlowStationNotice([](bool waiting, const std::string& station, int timeoutMs) {
            // Only the waiting state prints a line; the call that ends a wait prints nothing.
            if (waiting)
                std::fprintf(stderr, "ptpcfg online: die Station %s antwortet noch nicht; es wird bis zu %d s gewartet ...\n",
                             station.c_str(), (timeoutMs + 999) / 1000);
        });
    }
    ~StationNotes() {
        // The notice is cleared first. Any news collected by watch_ over the object's lifetime is
        // printed last.
        online::SetSlowStationNotice({});
        if (auto news = watch_.News()) std::fprintf(stderr, "ptpcfg online: %s\n", news->c_str());
    }
    // Copying is disabled because a copy's destructor would clear the notice and print the news a
    // second time.
    StationNotes(const StationNotes&) = delete;
    StationNotes& operator=(const StationNotes&) = delete;

private:
    online::StationTroubleWatch watch_;
};

// Runs online. a[0] is the start-up string and a[1] is the job; further arguments depend on the
// job.
int runOnline(const std::vector<std::string>& a, std::string& out, host::StderrMessages::Answer answer) {
    if (a.size() < 2) {
        std::fputs("ptpcfg online: Start-Parameterzeichenkette und Auftrag erwartet (ptpcfg help online)\n", stderr);
        return kFailure;
    }
    const std::string& job = a[1];
    // firmware-update needs exactly one argument more, the index file.
    if (job == "firmware-update" && a.size() != 3) {
        std::fputs("ptpcfg online: firmware-update erwartet genau eine Index-Datei header.upd\n", stderr);
        return kFailure;
    }
    if (job == "driver-info" || job == "driver-load") {
        if (a.size() != 2) {
            std::fprintf(stderr, "ptpcfg online: %s erwartet nichts weiter\n", job.c_str());
            return kFailure;
        }
        // The confirming service is installed before configuration and start-up, so questions
        // raised during start also go through it. Both driver jobs confirm the same question id.
        ConfirmQuestion confirm(online::driver::kMsgLoadQuestion, answer);
        host::ScopedMessageService scope(confirm);
        AppSettings app = configure();
        if (!usable(a[0])) return kFailure;
        CPtpDoc doc(app);
        if (!start(doc, a[0])) return kFailure;
        // notes is built after start, so only waits during the job itself are announced. Its news
        // is printed when it is destroyed, after the job returns.
        StationNotes notes;
        return job == "driver-info" ? runDriverInfo(doc, out) : runDriverLoad(doc, out);
    }
    // Any job name other than the three known ones is rejected here.
    if (job != "firmware-update") {
        std::fprintf(stderr, "ptpcfg online: unbekannter Auftrag \"%s\" (ptpcfg help online)\n", job.c_str());
        return kFailure;
    }
    ConfirmQuestion confirm(online::kFwLoadQuestion, answer);
    host::ScopedMessageService scope(confirm);
    AppSettings app = configure();
    if (!usable(a[0])) return kFailure;
    CPtpDoc doc(app);
    if (!start(doc, a[0])) return kFailure;
    StationNotes notes;
    return runFirmwareUpdate(doc, a[2], out);
}

// Runs help. Only the first argument counts and any further words are ignored.
int runHelp(const std::vector<std::string>& a, std::string& out) {
    if (a.empty()) {
        out += kUsage;
        return kDone;
    }
    for (const auto& h : kCommandHelp)
        if (a[0] == h.name) {
            out += h.text;
            return kDone;
        }
    // An unknown command name prints the overview as well and ends with kFailure.
    std::fprintf(stderr, "ptpcfg help: unbekannter Befehl \"%s\"\n%s", a[0].c_str(), kUsage);
    return kFailure;
}

// Runs sdb. No document or configuration is involved; the file is read up to kSectionBufferSize
// bytes.
int runSdb(const std::vector<std::string>& a, std::string& out) {
    if (a.size() != 1) {
        std::fputs("ptpcfg sdb: genau eine Datei erwartet\n", stderr);
        return kFailure;
    }
    transfer::ReadResult r = transfer::ReadFile(a[0], CPtpDoc::kSectionBufferSize);
    // NotRegular is reported with the reader's reason. Any other status that is not Ok is reported
    // from the errno in r.error.
    if (r.status == transfer::ReadStatus::NotRegular) {
        std::fprintf(stderr, "ptpcfg sdb: %s %s\n", a[0].c_str(), r.why.c_str());
        return kFailure;
    }
    if (r.status != transfer::ReadStatus::Ok) {
        std::fprintf(stderr, "ptpcfg sdb: %s\n", fileProblem(a[0], r.error).c_str());
        return kFailure;
    }
    bool recognised = false;
    // The dump is appended to out before recognised is checked, so an unrecognised file still
    // leaves its output in out while the command fails.
    out += sdb::DumpDataTransferFile(r.bytes, &recognised);
    if (!recognised) {
        std::fprintf(stderr, "ptpcfg sdb: %s ist weder ein Datensatz-Container noch eine Abschnittsdatei\n", a[0].c_str());
        return kFailure;
    }
    return kDone;
}

}  // namespace

// --yes and --no may appear anywhere; when both are given, the last one wins. The remaining
// arguments keep their order.
int Run(const std::vector<std::string>& argsIn, std::string& out) {
    std::vector<std::string> args;
    host::StderrMessages::Answer answer = host::StderrMessages::Answer::Default;
    for (const auto& a : argsIn) {
        if (a == "--yes") answer = host::StderrMessages::Answer::Yes;
        else if (a == "--no") answer = host::StderrMessages::Answer::No;
        else args.push_back(a);
    }
    // --version is recognised only as the first remaining argument.
    if (!args.empty() && args[0] == "--version") {
        out += std::string("ptpcfg ") + PTP_VERSION + "\n";
        return kDone;
    }
    // No arguments prints the overview and ends with kFailure. --help or -h ends with kDone.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        out += kUsage;
        return args.empty() ? kFailure : kDone;
    }
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // The help requests are answered before any project is opened, so they work without
    // QORB4_PROJECT.
    if (command == "help") return runHelp(rest, out);
    // "CMD --help" or "CMD -h" as the only argument after a command shows that command's help
    // entry.
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) return runHelp({command}, out);

    // The stderr message service is installed before the project is opened, so messages raised
    // while opening follow --yes and --no.
    host::StderrMessages messages(answer);
    host::ScopedMessageService scope(messages);
    // A project that is named but cannot be opened is an error of the call, not a module without data.
    std::string error;
    // Only the Failed outcome stops the run. Every other outcome lets the command run.
    if (host::OpenProjectFromEnvironment(&error) == host::ProjectOpening::Failed) {
        std::fprintf(stderr, "ptpcfg: %s\n", error.c_str());
        return kFailure;
    }

    if (command == "show") return runShow(rest, out);
    if (command == "set") return runSet(rest, out);
    if (command == "protocol") return runProtocol(rest, out, answer);
    if (command == "texts") return runTexts(rest, out);
    if (command == "print") return runPrint(rest, out);
    if (command == "sdb") return runSdb(rest, out);
    if (command == "online") return runOnline(rest, out, answer);
    // An unknown command prints the overview as well and ends with kFailure.
    std::fprintf(stderr, "ptpcfg: unbekannter Befehl \"%s\"\n%s", command.c_str(), kUsage);
    return kFailure;
}

}  // namespace cli

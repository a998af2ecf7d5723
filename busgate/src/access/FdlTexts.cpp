// The two text tables of the access library's results.
#include "FdlTexts.h"

#include <cstdint>
#include <memory>

#include "kr/HybridList.h"

namespace {

// One row of a text table, a number and its text. The text points to a string literal with static
// storage, so nothing has to free it. Where a Latin-1 escape is followed by text that begins with
// a hex digit, as in "\xF6" "ffneter", the literal is split in two. Otherwise the escape would
// take in those letters as well.
struct TextRow {
    int32_t nKey;
    const char* pszText;
};

// clang-format off
constexpr TextRow kLinkStatusRows[] = {
    {0, "ok, Positive Quittung, Dienst ausgef\xFC" "hrt"},
    {1, "ue, Negative Quittung, FDL-Applikation/FDL-Schnittstellenfehler(remote)"},
    {2, "rr, Negative Quittung, Betriebsmittel des CPs (remote) nicht verf\xFC" "gbar."},
    {3, "rs, Dienst oder Rem_add beim SAP (remote) nicht aktiviert"},
    {8, "dl, response-data (l_sdu) low available"},
    {9, "nr, ACK. negative:   no response-data at remote-FDL available"},
    {10, "d,  response-data (l_sdu) high available"},
    {12, "rdl,response-data (l_sdu) low available, but negative-ACK for send-data"},
    {13, "rdh, response-data (l_sdu) high available, but negative-ACK for send-data"},
    {16, "ls, Dienst beim SAP (local) nicht aktiviert"},
    {17, "na, Keine oder keine plausible Reaktion vom Teilnehmer (remote)"},
    {18, "ds, CP (local) nicht im logischen Token-Ring oder von der Busleitung abgetrennt"},
    {19, "no, ACK. negative:   not ok (different meanings dependant on service)"},
    {20, "lr, resource of local FDL not available"},
    {21, "iv, Ung\xFC" "ltige Parameter im Request"},
    {32, "lo, LOw-prior response-data are sent at this srd"},
    {33, "hi, HIgh-prior response-data are sent at this srd"},
    {34, "no_data, NO-DATA are sent at this srd"},
};
// clang-format on

// Error numbers of SCP_get_errno. Our library gives those of linkcore/scp_errors.h; the others have
// texts too, so that every number a library may give is told. 206 and 302, 795 and 896 share
// their texts.
// clang-format off
constexpr TextRow kLibraryErrorRows[] = {
    {0, "Letzter Auftrag korrekt ausgef\xFC" "hrt"},
    {202, "Ung\xFC" "ltiger Handle, kein ge\xF6" "ffneter Zugangspunkt"},
    {203, "Name des Zugangspunkts unbekannt (nicht projektiert und nicht in der Form "
          "fdl:<Bus>:<Adresse>)"},
    {205, "Zugangspunkt bereits geschlossen"},
    {206, "Anmeldung am Bus fehlgeschlagen (Adresse belegt oder Busverzeichnis fehlt)"},
    {207, "Zugangspunkt bereits von einer anderen Anwendung belegt"},
    {208, "Zu viele Auftr\xE4" "ge gleichzeitig ausstehend"},
    {209, "Auftragsblock oder Empfangspuffer zu kurz"},
    {210, "Dienst (service_code) wird vom Zugangspunkt nicht angeboten"},
    {215, "keine Message vorhanden"},
    {216, "Empfangspuffer zu klein f\xFC" "r die Message"},
    {219, "Timeout (SCP_receive) abgelaufen, nicht relevant f\xFC" "r Softlink"},
    {225, "Keine weiteren Zugangspunkte in diesem Prozess m\xF6" "glich"},
    {226, "Konfigurationsdatei der Zugangspunkte enth\xE4" "lt eine ung\xFC" "ltige Zeile"},
    {233, "Treiber nicht geladen"},
    {234, "Falsche Treiberversion"},
    {240, "Auftrag abgebrochen"},
    {241, "Zugangspunkt wird gerade geschlossen"},
    {242, "SCP_Send fehlgeschlagen"},
    {243, "SCP_Receive fehlgeschlagen"},
    {244, "SCP_Close fehlgeschlagen"},
    {245, "Ung\xFC" "ltiger Opcode im Auftragsblock"},
    {246, "Ung\xFC" "ltiger SAP im Auftragsblock"},
    {247, "Ung\xFC" "ltige Stationsadresse im Auftragsblock"},
    {248, "Sendedaten zu lang"},
    {249, "Auftragsblock wird noch bearbeitet"},
    {250, "Speicher f\xFC" "r die Auftragsverwaltung ersch\xF6" "pft"},
    {251, "Interne Auftragswarteschlange voll"},
    {252, "Verbindung zum Zugangspunkt abgebrochen"},
    {298, "Funktion wird nicht unterst\xFC" "tzt"},
    {302, "Anmeldung am Bus fehlgeschlagen (Adresse belegt oder Busverzeichnis fehlt)"},
    {306, "Zeit\xFC" "berschreitung beim \xD6" "ffnen des Zugangspunkts"},
    {769, "Baugruppe nicht bereit"},
    {784, "Baugruppe nicht gefunden"},
    {785, "Hardware-Fehler (ggf. Baugruppe defekt)"},
    {786, "Firmware der Baugruppe nicht geladen"},
    {787, "Baugruppe antwortet nicht"},
    {788, "Falsche HSA parametriert. Die Busparameter k\xF6" "nnen Sie mit dem Netpanel "
          "ver\xE4" "ndern."},
    {789, "Stationsadresse am Bus doppelt vergeben"},
    {790, "\xDC" "bertragungsrate nicht einstellbar"},
    {791, "Ung\xFC" "ltige Busparameter"},
    {792, "Baugruppe im Zustand STOP"},
    {793, "Logischer Token-Ring gest\xF6" "rt"},
    {794, "Busleitung unterbrochen oder Abschluss fehlt"},
    {795, "Interner Fehler"},
    {796, "Speicher der Baugruppe ersch\xF6" "pft"},
    {800, "Keine Lizenz f\xFC" "r den Buszugang"},
    {801, "Lizenz f\xFC" "r den Buszugang abgelaufen"},
    {816, "Dienst auf der Baugruppe nicht projektiert"},
    {818, "SAP auf der Baugruppe bereits belegt"},
    {896, "Interner Fehler"},
    {897, "Interner Fehler: Auftragsverwaltung inkonsistent"},
    {898, "Interner Fehler: unerwartete Antwort der Baugruppe"},
    {900, "Ger\xE4" "tetreiber meldet einen Fehler"},
    {1023, "Windows Systemfehler. Mit GetLastError() k\xF6" "nnen Sie eine Fehlernummer erhalten."},
};
// clang-format on

struct TextEntry : HybridListElement<int32_t> {
    // Points into one of the row tables, whose literals live as long as the program, so the entry
    // does not own the text.
    const char* _pszText = nullptr;
};
using TextTable = HybridList<int32_t, TextEntry>;

// Copies every row of the array into a new list, keyed by the row's number. No two rows of either
// table share a number, so Find returns the one row for a key. 206 and 302, which have the same
// text, are still two keys.
template <size_t N>
std::unique_ptr<TextTable> BuildTable(const TextRow (&aRows)[N]) {
    auto ptable = std::make_unique<TextTable>(true, SortMode::AscendingAfterEqual);
    for (const TextRow& row : aRows) {
        // The unique_ptr holds the entry until the list takes it over through release.
        auto pentry = std::make_unique<TextEntry>();
        pentry->_key = row.nKey;
        pentry->_pszText = row.pszText;
        // Insert receives the raw pointer and the list keeps the entry, so the entry is never
        // freed here.
        ptable->Insert(pentry.release());
    }
    return ptable;
}

// A number with no row gives null, and the callers then print an empty text. For example, link
// status 4 lies between rows 3 and 8, so Find returns null. Library error 204 also has no row and
// likewise gives null.
const char* Lookup(const TextTable& table, int nKey) {
    const TextEntry* pentry = table.Find(nKey);
    return pentry != nullptr ? pentry->_pszText : nullptr;
}

}  // namespace

// The table is a function-local static, so it is built once on the first call, and the language
// makes that first build safe when several threads call at once. It then stays until process end.
// Status 11 has no row here, but Cp.cpp treats it as quiet and never asks for its text.
const char* LinkStatusText(int nStatus) {
    static const std::unique_ptr<TextTable> s_ptable = BuildTable(kLinkStatusRows);
    return Lookup(*s_ptable, nStatus);
}

// This is built the same way, on its own first call, from the rows of library error numbers.
// LogLibraryError handles SCP_ERR_SYSTEM before it looks anything up. That value's own row, if it
// has one, is therefore reached only through other callers.
const char* LibraryErrorText(int nError) {
    static const std::unique_ptr<TextTable> s_ptable = BuildTable(kLibraryErrorRows);
    return Lookup(*s_ptable, nError);
}

// The object selection of the dialog: the connection to a project's process-data server, the
// drop-downs, the object list under the filters and the pattern list whose order is the column
// order of the export. The dialog binds its controls to these commands and shows the lists, the
// quantities and the messages they return; nothing here touches a window.
//
// Object items read "point id TAB object number TAB description"; pattern items are an object
// item preceded by their column number and a TAB. The numbers run 2, 3, ... in list order
// (column 1 of the export is the date and time); at most kMaxPatternEntries items.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DoubleClickGate.h"
#include "ObjectFilter.h"
#include "PatternFile.h"
#include "SelectMessage.h"
#include "SelectionList.h"

class SampexSelection {
public:
    SampexSelection();
    // Detaches from the server when still connected.
    ~SampexSelection();
    SampexSelection(const SampexSelection&) = delete;
    SampexSelection& operator=(const SampexSelection&) = delete;

    // --- Connection -----------------------------------------------------------------------

    // True when strDoPath names an existing file: Connect is enabled exactly then.
    static bool CanConnect(const std::string& strDoPath);
    // The project path the server is attached with: the DO file's folder and its name without
    // any extension ("/plant/plant" for "/plant/plant.do").
    static std::string ProjectPathOf(const std::string& strDoPath);

    // Attaches to the project of strDoPath as the application "SAMPEX"; with no server running
    // the client library reads the DO file itself. A path that names no file does nothing at
    // all. Otherwise a connection held is given up first, the attach is tried (a refusal or an
    // error leaves the selection unconnected), and in any case the object list is rebuilt, the
    // drop-downs are refilled and the first object item, if any, is selected. Returns whether
    // the selection is connected afterwards.
    bool ConnectServer(const std::string& strDoPath);
    // Detaches when connected (at the dialog's end); the lists stay as they are.
    void DisconnectServer();
    bool IsConnected() const { return _bConnected; }
    // The DO file of the connection; empty while not connected.
    const std::string& ConnectedDoPath() const { return _strDoPath; }

    // --- Drop-downs and filters -----------------------------------------------------------

    // The entries of the technology-group, station and data-section drop-downs: an empty entry
    // first, then the texts the server gives, each once, sorted (ListTextLess). Only the empty
    // entry while not connected.
    const std::vector<std::string>& TechGroups() const { return _vecTechGroups; }
    const std::vector<std::string>& Stations() const { return _vecStations; }
    const std::vector<std::string>& Sections() const { return _vecSections; }

    // The filter state; the dialog writes the controls into it and then runs RefreshObjectList.
    ObjectFilter& Filter() { return _filter; }
    const ObjectFilter& Filter() const { return _filter; }

    // Rebuilds the object list from the server under the filter: objects 1 to 65,535 that exist
    // and have a point id, not beginning with "$", passing the mask (listed by number or matched
    // by CheckAsteriskWildCard against the upper-case mask), recorded when asked, of the selected
    // technology group, station and data section, of a checked type and no reference object,
    // and not already in the pattern list. Empty while not connected.
    void RefreshObjectList();

    // --- The two lists --------------------------------------------------------------------

    SelectionList& ObjectList() { return _objects; }
    const SelectionList& ObjectList() const { return _objects; }
    SelectionList& PatternList() { return _pattern; }
    const SelectionList& PatternList() const { return _pattern; }
    // The quantities shown under the lists.
    size_t ObjectQuantity() const { return _objects.Count(); }
    size_t PatternQuantity() const { return _pattern.Count(); }
    // Write is enabled exactly when the pattern list is not empty.
    bool IsWriteEnabled() const { return !_pattern.IsEmpty(); }
    // The pattern list holds kMaxPatternEntries items.
    bool IsPatternFull() const { return _pattern.Count() >= kMaxPatternEntries; }
    // The box shown when the limit of kMaxPatternEntries is reached.
    static UserMessage LimitReachedMessage();

    // "-->": the selected object items go to the end of the pattern list in their order. Walking
    // the object list from its end, every item met while the pattern list is full stays where it
    // is (selected or not) and makes the command return the limit box; the pattern is renumbered.
    std::optional<UserMessage> MoveObjectsToPattern();
    // "<--" (bAll false: the selected pattern items) and Clear (bAll true: all of them): the items
    // leave the pattern list, which is renumbered, and the object list is rebuilt from the server.
    void MovePatternToObjects(bool bAll);
    // Sets each pattern item's number to its index + 2 where it differs, keeping the selection.
    void RenumberPattern();
    // Drag reordering of the pattern list: item stFrom ends up at stTo (see
    // SelectionList::MoveItem), then the pattern is renumbered. False when stFrom is out of range.
    bool MovePatternItem(size_t stFrom, size_t stTo);

    // The gates of the double-click commands, fed with the lists' right-button presses.
    DoubleClickGate& ObjectGate() { return _objectGate; }
    DoubleClickGate& PatternGate() { return _patternGate; }
    // A left double click in the object list: MoveObjectsToPattern when the gate allows it.
    std::optional<UserMessage> DoubleClickObjects(
        const std::function<bool(int nX, int nY)>& fnIsOverItem);
    // A left double click in the pattern list: MovePatternToObjects(false) when the gate allows.
    void DoubleClickPattern(const std::function<bool(int nX, int nY)>& fnIsOverItem);

    // --- Pattern files --------------------------------------------------------------------

    // One line of a saved pattern file (its CR and LF are ignored): the object item whose point id
    // is the line's (the text before its first TAB) moves to the end of the pattern list. A line
    // naming no listed object is ignored; an object already in the pattern only leaves the object
    // list. True when the pattern list was full, so that the caller stops reading.
    bool AddPatternLine(const std::string& strLine);
    // The strings of the older binary form, each "number TAB point id", in order: as
    // AddPatternLine, but going on past the limit (those objects then stay where they are); the
    // limit box when it was reached. No renumbering.
    std::optional<UserMessage> AddLegacyPatternList(const std::vector<std::string>& vecStrings);

    // Writes the pattern items without their numbers, each line ended by CR CR LF. The box
    // kPatternFileNotWritten when the file cannot be created or written completely; nothing on
    // success (the dialog then makes strPath the last used file path).
    std::optional<UserMessage> SavePatternFile(const std::string& strPath);
    // "Add ...", after the file dialog: the limit box when the pattern list is already full;
    // otherwise the file's lines (or the strings of its older form) go through AddPatternLine (or
    // AddLegacyPatternList), stopping with the limit box at the limit, and the pattern is
    // renumbered. A file that cannot be opened adds nothing, without a box; a damaged older form
    // gives kPatternFileDamaged and adds nothing.
    std::optional<UserMessage> AddPatternFile(const std::string& strPath);
    // "Load ...": MovePatternToObjects(true), then AddPatternFile.
    std::optional<UserMessage> LoadPatternFile(const std::string& strPath);

private:
    void FillDropDowns();
    void SelectFirstObject();
    // The index of the object item with this point id; nothing when none is listed.
    std::optional<size_t> FindObjectItem(const std::string& strPointId) const;
    bool PatternHolds(const std::string& strObjectItem) const;
    void AppendToPattern(size_t stObjectIndex);

    bool _bConnected = false;
    std::string _strDoPath;
    ObjectFilter _filter;
    std::vector<std::string> _vecTechGroups{""};
    std::vector<std::string> _vecStations{""};
    std::vector<std::string> _vecSections{""};
    SelectionList _objects{SelectionList::Order::Sorted, SelectionList::Selection::Extended};
    SelectionList _pattern{SelectionList::Order::AsInserted, SelectionList::Selection::Single};
    DoubleClickGate _objectGate;
    DoubleClickGate _patternGate;
};

/*
 * Builds a shown dialog for one test whose prompts are answered by script, then drives it the way
 * a user would. Connect and MoveToPattern fill fields and press buttons, Rows flattens a list so
 * it can be compared, and the two path helpers name sample files under the examples folder.
 */
#include "DialogRig.h"

DialogRig::DialogRig(std::filesystem::path profileFile) : profile(std::move(profileFile)) {
    auto pScripted = std::make_unique<ScriptedPrompts>();
    // The raw pointer is taken before the unique_ptr moves into the dialog, so tests can still
    // queue answers after the dialog owns the object.
    pPrompts = pScripted.get();
    pDlg = std::make_unique<CSampexDlg>(profile, std::move(pScripted), QString());
    pDlg->show();
}

void DialogRig::Connect(const std::filesystem::path& doFile) const {
    Edit(IDC_DO_FILE).setText(QString::fromStdString(doFile.string()));
    Button(IDC_CONNECT).click();
}

void DialogRig::MoveToPattern(const std::vector<std::string>& vecPointIds) const {
    QTreeWidget& objects = List(IDC_OBJECT_LIST);
    objects.clearSelection();
    for (int n = 0; n < objects.topLevelItemCount(); ++n) {
        const std::string strId = objects.topLevelItem(n)->text(0).toStdString();
        for (const std::string& strWanted : vecPointIds) {
            // Every wanted id is checked against each item, so an id given twice only selects the
            // same item again.
            if (strId == strWanted) objects.topLevelItem(n)->setSelected(true);
        }
    }
    Button(IDC_TO_PATTERN).click();
}

std::vector<std::string> DialogRig::Rows(const QTreeWidget& list) {
    std::vector<std::string> vecRows;
    for (int n = 0; n < list.topLevelItemCount(); ++n) {
        QStringList fields;
        for (int c = 0; c < list.columnCount(); ++c) fields << list.topLevelItem(n)->text(c);
        // Example: the fields "2", "PS_LEVEL", "200" and "Tank level" become
        // "2\tPS_LEVEL\t200\tTank level".
        vecRows.push_back(fields.join('\t').toStdString());
    }
    return vecRows;
}

std::filesystem::path SamplePlant() { return std::filesystem::path(EXAMPLES_DIR) / "plant.do"; }

std::filesystem::path SamplePattern() {
    return std::filesystem::path(EXAMPLES_DIR) / "sampex" / "plant.pat";
}

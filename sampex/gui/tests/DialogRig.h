// A dialog for a test: its profile in a fresh folder, its prompts answered by script.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SampexDlg.h"
#include "ScriptedPrompts.h"

struct DialogRig {
    explicit DialogRig(std::filesystem::path profileFile);

    template <class Widget>
    Widget& Get(SampexControl id) const {
        Widget* pWidget = pDlg->Control<Widget>(id);
        if (pWidget == nullptr) throw std::runtime_error(ControlName(id));
        return *pWidget;
    }
    QPushButton& Button(SampexControl id) const { return Get<QPushButton>(id); }
    QLineEdit& Edit(SampexControl id) const { return Get<QLineEdit>(id); }
    QCheckBox& Check(SampexControl id) const { return Get<QCheckBox>(id); }
    QTreeWidget& List(SampexControl id) const { return Get<QTreeWidget>(id); }

    // Enters the DO file and presses Connect.
    void Connect(const std::filesystem::path& doFile) const;
    // Selects the object items of these point ids (and no others) and presses "-->".
    void MoveToPattern(const std::vector<std::string>& vecPointIds) const;
    // Each row of a list as its fields joined by TAB.
    static std::vector<std::string> Rows(const QTreeWidget& list);

    std::filesystem::path profile;
    ScriptedPrompts* pPrompts = nullptr;  // owned by the dialog
    std::unique_ptr<CSampexDlg> pDlg;
};

// The sample plant of the examples.
std::filesystem::path SamplePlant();
std::filesystem::path SamplePattern();

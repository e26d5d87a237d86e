#pragma once

#include "platform/AccessibleApps.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

// A Chromium window as the accessibility bus shows it (measured): a tab strip of tabs, each
// (name, key), the one at `front` (0-based; -1 for none) selected, and the page in front at
// `address` holding `page`; only the page in front is in the tree.
inline AccessibleNode browserWindowTree(const QList<std::pair<QString, QString>>& tabs, int front,
                                        const QString& address, std::vector<AccessibleNode> page = {})
{
    const auto node = [](AccessibleNode::Role role, QString name, unsigned states) {
        AccessibleNode n;
        n.role = role;
        n.name = std::move(name);
        n.states = states;
        return n;
    };
    AccessibleNode strip = node(AccessibleNode::Role::pageTabList, {}, AccessibleNode::showing);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        AccessibleNode tab = node(AccessibleNode::Role::pageTab, tabs[i].first,
                                  AccessibleNode::showing | (i == front ? AccessibleNode::selected : 0u));
        tab.actions = {"doDefault"};
        tab.ref = tabs[i].second;
        strip.children.push_back(std::move(tab));
    }
    AccessibleNode document = node(AccessibleNode::Role::documentWeb, {}, AccessibleNode::showing);
    document.text = address;
    document.ref = QStringLiteral("c|/document");
    document.children = std::move(page);
    AccessibleNode window = node(AccessibleNode::Role::frame, {}, AccessibleNode::active | AccessibleNode::showing);
    window.children = {std::move(strip), std::move(document)};
    return window;
}

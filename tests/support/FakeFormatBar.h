/*
 * Holds each box's enabled state, items and selection in a map that the bar's calls change and
 * tests can inspect or set directly. Writing to a box creates it on first use, while reading goes
 * through Get, which adds nothing to the map.
 */
#pragma once

#include "IFormatBar.h"

#include <map>
#include <string>
#include <vector>

// The three boxes of the format bar as plain lists.
class FakeFormatBar : public IFormatBar {
public:
    struct Item {
        std::string text;
        int data = 0;
    };
    struct Box {
        bool enabled = false;
        std::vector<Item> items;
        // -1 means nothing is selected.
        int selected = -1;
    };

    void EnableBox(FormatBox box, bool enabled) override { boxes[box].enabled = enabled; }
    bool IsBoxEnabled(FormatBox box) const override { return Get(box).enabled; }
    // Drops the selection with the items, so no old index points into the new list; the enabled
    // state stays.
    void ClearBox(FormatBox box) override
    {
        boxes[box].items.clear();
        boxes[box].selected = -1;
    }
    void AddItem(FormatBox box, const std::string& text, int itemData) override
    {
        boxes[box].items.push_back({text, itemData});
    }
    int ItemCount(FormatBox box) const override { return static_cast<int>(Get(box).items.size()); }
    void SelectIndex(FormatBox box, int index) override { boxes[box].selected = index; }
    int SelectedIndex(FormatBox box) const override { return Get(box).selected; }
    // at() throws for an index outside the list, so a wrong index fails the test instead of
    // reading stray memory.
    int ItemData(FormatBox box, int index) const override { return Get(box).items.at(index).data; }
    std::string ItemText(FormatBox box, int index) const override { return Get(box).items.at(index).text; }

    std::vector<std::string> Texts(FormatBox box) const
    {
        std::vector<std::string> texts;
        for (const Item& item : Get(box).items)
            texts.push_back(item.text);
        return texts;
    }
    std::string SelectedText(FormatBox box) const
    {
        const Box& b = Get(box);
        return b.selected < 0 ? std::string() : b.items.at(b.selected).text;
    }

    std::map<FormatBox, Box> boxes;

private:
    // A box not yet written to reads as disabled, empty and without selection. The shared empty
    // box is static so that the returned reference stays valid.
    const Box& Get(FormatBox box) const
    {
        static const Box empty;
        const auto found = boxes.find(box);
        return found == boxes.end() ? empty : found->second;
    }
};

#pragma once

#include <QList>
#include <QString>

struct TUser;

// The four pages of the main menu and their buttons; positions 1 to 6 form the left column,
// 7 to 12 the right one, and position n answers to key Fn.
enum class MenuPage { Main = 0, Overviews = 1, Logistics = 2, More = 3 };
constexpr int kMenuPageCount = 4;
constexpr int kMenuPositions = 12;

struct MenuItem
{
    MenuPage page;
    int position;
    const char *title;
};

// The buttons with a caption; other positions are empty buttons.
const QList<MenuItem> &MenuItems();
// The caption of a position, empty for an empty button.
QString MenuTitle(MenuPage page, int position);

// Whether a button is enabled: the rights of the profile (user type and login level) for the
// buttons they govern, the design state for every other one.
bool MenuButtonEnabled(MenuPage page, int position, const TUser *user);

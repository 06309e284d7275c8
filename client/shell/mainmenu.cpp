/*
 * Describes the main menu's captions as a static table of page, position and title, and decides
 * from a user's type and login level which buttons are enabled. MenuTitle searches the table
 * linearly, so a position missing from it reads as an empty caption. MenuButtonEnabled uses that
 * emptiness as the design state for buttons that no rights rule governs.
 */
#include "mainmenu.h"

#include "tuser.h"

const QList<MenuItem> &MenuItems()
{
    // Built once on first call. Positions left out here are empty buttons, such as 8 to 11 on the
    // main page or 9 on the overviews page.
    static const QList<MenuItem> items = {
        {MenuPage::Main, 1, "AANVOER INGEVEN"},
        {MenuPage::Main, 2, "BIEDINGEN INZIEN"},
        {MenuPage::Main, 3, "OVERZICHTEN"},
        {MenuPage::Main, 4, "NIEUWSBRIEF HEROPENEN"},
        {MenuPage::Main, 5, "GEVRAAGD"},
        {MenuPage::Main, 6, "AANVOER ZONDER HAL"},
        {MenuPage::Main, 7, "GEGEVENS OPNIEUW OPHALEN"},
        {MenuPage::Main, 12, "AFSLUITEN"},
        {MenuPage::Overviews, 1, "EIGEN AANVOER OVERZICHT"},
        {MenuPage::Overviews, 2, "TRANSACTIE OVERZICHT"},
        {MenuPage::Overviews, 3, "INACTIEVE AANVOER OVERZICHT"},
        {MenuPage::Overviews, 4, "LOGISTIEK OVERZICHTEN"},
        {MenuPage::Overviews, 5, "LOGGING"},
        {MenuPage::Overviews, 6, "INZIEN CATALOGUS"},
        {MenuPage::Overviews, 7, "DAGSTAAT VERKOOP"},
        {MenuPage::Overviews, 8, "OPENSTAANDE VRAAG"},
        {MenuPage::Overviews, 10, "PERIODEPRIJS PER SOORT"},
        {MenuPage::Overviews, 11, "LOGBOEK"},
        {MenuPage::Overviews, 12, "TERUG NAAR HOOFDMENU"},
        {MenuPage::Logistics, 1, "AANVOER ZONDER HAL LOCATIE"},
        {MenuPage::Logistics, 2, "SCAN HAL LOCATIES"},
        {MenuPage::Logistics, 3, "VRACHTBRIEVEN"},
        {MenuPage::Logistics, 4, "AFBOEKEN VRACHTBRIEF"},
        {MenuPage::Logistics, 5, "HAL OVERZICHT"},
        {MenuPage::Logistics, 6, "AANVOER INGEVEN"},
        {MenuPage::Logistics, 7, "KOPERS PER PARTIJ"},
        {MenuPage::Logistics, 8, "AANVOER STORTEN"},
        {MenuPage::Logistics, 9, "AANVOER OPHALEN"},
        {MenuPage::Logistics, 10, "PLANNING KELVO"},
        {MenuPage::Logistics, 11, "MEER OVERZICHTEN"},
        {MenuPage::Logistics, 12, "TERUG NAAR HOOFDMENU"},
        {MenuPage::More, 1, "VERKOCHT AANVOER"},
        {MenuPage::More, 2, "AANVOER AANGELEVERD PER DAG"},
        {MenuPage::More, 3, "VRACHTBRIEVEN OVERZICHT"},
        {MenuPage::More, 12, "TERUG NAAR HOOFDMENU"},
    };
    return items;
}

QString MenuTitle(MenuPage page, int position)
{
    for (const MenuItem &item : MenuItems()) {
        if (item.page == page && item.position == position)
            return QString::fromLatin1(item.title);
    }
    return {};
}

namespace {

bool typeIn(const TUser *user, std::initializer_list<int> types)
{
    // A null user matches no type, so a button governed only by type is disabled when no user is
    // given.
    return user && std::find(types.begin(), types.end(), user->UserType) != types.end();
}

} // namespace

bool MenuButtonEnabled(MenuPage page, int position, const TUser *user)
{
    // Login level 2 or higher enables main positions 1, 2 and 3 whatever the user type; position 6
    // ignores it. A null user never gets this.
    const bool allMain = user && user->LoginLevel >= 2;
    if (page == MenuPage::Main) {
        switch (position) {
        case 1: // AANVOER INGEVEN
        case 3: // OVERZICHTEN
            // Example: a type 4 user at level 1 gets false here, and the same user at level 2 gets
            // true.
            return allMain || typeIn(user, {1, 2, 3, 6});
        case 2: // BIEDINGEN INZIEN
            return allMain || typeIn(user, {1, 2, 6});
        case 6: // AANVOER ZONDER HAL
            return typeIn(user, {3, 6});
        default:
            // Main positions 4, 5, 7 and 12 have captions and come out enabled; 8 to 11 have none
            // and come out disabled.
            return !MenuTitle(page, position).isEmpty();
        }
    }
    if (page == MenuPage::Overviews) {
        switch (position) {
        case 2: // TRANSACTIE OVERZICHT: no screen behind it
            return false;
        case 4: // LOGISTIEK OVERZICHTEN
        case 11: // LOGBOEK
            // Only types 3 and 6 get these, whatever the login level.
            return typeIn(user, {3, 6});
        default:
            // Position 9 has no caption and is disabled; every other position on this page has one
            // and is enabled.
            return !MenuTitle(page, position).isEmpty();
        }
    }
    // Logistics buttons are all designed enabled; empty ones on the last page too.
    return true;
}

#pragma once

#include <QDate>

#include <functional>

// The screens the main menu opens. Each screen's module sets its opener at start-up; a menu
// button whose opener is not set does nothing when pressed.
struct MenuScreens
{
    using Opener = std::function<void()>;

    Opener OpenInsertSupply;
    Opener OpenBidOverview;                         // no lot preselected
    std::function<void(bool answering)> OpenSupplyRequest;
    Opener OpenSupplyOverview;
    Opener OpenSupplyInActive;
    Opener OpenCatalogus;
    std::function<void(int producerId, const QDate &from, const QDate &to)> OpenTransactionListProducer;
    Opener OpenPeriodePrijsPerSoort;
    Opener OpenLogboek;
    Opener OpenSupplyNoHall;
    Opener OpenHallLocationScan;
    Opener OpenVrachtbrief;
    Opener OpenVrachtbriefAfboeken;
    Opener OpenHallOverview;
    Opener OpenSupplySoldInfo;
    Opener OpenSupplyDump;
    Opener OpenSupplyReturnToProducer;
    std::function<void(const QDate &day)> OpenPlanningKelvo;
    Opener OpenSupplySold;
    Opener OpenSupplyPerDay;
    Opener OpenVrachtbrievenOverzicht;

    static MenuScreens &instance()
    {
        static MenuScreens screens;
        return screens;
    }
};

#pragma once

#include <QString>

class LoginValues;

// The user profile of the session: who logged in, and which grower the session works for.
// Created at a successful login, owned by the main form until it closes.
struct TUser
{
    int UserId = 0;
    int CurrentProducerId = 0;   // the grower whose lots, bids and transactions are shown
    QString Name;
    QString Initials;
    int UserType = 0;
    int Level = 0;
    int LoginLevel = 0;
    QString AddressLine;
    QString Email;
    QString Location;
    QString Phone;
    bool CanAccept = false;
    bool ShowAverageBidPrice = false;
    QString DeliveryAddress;
    QString DeliveryLocation;
    QString DeliveryPostcode;
    QString DeliveryPhone;
    int AccountType = 0;
    int LoginAccountType = 0;
    bool BlindAuction = false;
    bool Intermediary = false;

    // The profile a verified login gives, with the level and user-type mappings applied.
    static TUser FromLogin(const LoginValues &values);
};

// The name of an account type, shown as hint over the user label; "?" for unknown values.
QString AccountTypeName(int accountType);
// Commission agents (and staff working like them) may select another grower.
bool IsCommissionAgent(const TUser &user);

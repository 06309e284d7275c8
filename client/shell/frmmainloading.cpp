// The main form's loading steps: start-up data, the newsletter.
#include "frmmain.h"

#include "locallog.h"

#include <exception>

void TfrmMain::ReloadStartupData()
{
    // The grower's data comes with the provider datasets.
}

void TfrmMain::ShowNewsletter()
{
    // The newsletter comes with the provider datasets.
}

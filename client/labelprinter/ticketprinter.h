#pragma once

class TVynBonnenPrinter;

// Gives the supply screen's label printer its queue name "TICKETPRINTER" and the label
// layout of the auction's box labels.
void ConfigureTicketPrinter(TVynBonnenPrinter &printer);

// The resource IDs of quibdib, included by its resource script and its
// sources. The progress dialog's per cent is control 102: the toolkit's
// MedianCut writes its progress there.
#ifndef QUIBDIB_RESOURCE_H
#define QUIBDIB_RESOURCE_H

#define IDC_PROGRESS_LABEL 101
#define IDC_PERCENT 102
#define IDC_PERCENT_SIGN 103

#endif

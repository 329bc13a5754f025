#include "engine/result_check.h"

qint16 Result_Check(LogList& log, qint16 code) {
    switch (code) {
    case 0:
        return kJobArchived;
    case kCodeNoSpace:
        Log_Add(log, QStringLiteral("解凍ファイルを格納する空きが足りません"));
        return kJobStop;
    case kCodeReadOnly:
        Log_Add(log, QStringLiteral("解凍ファイル格納先はリードオンリーです"));
        return kJobStop;
    default:
        return kJobNext;
    }
}

/*
 * Turns an errno value passed in by the caller into a message through one switch, without reading
 * errno itself.
 */
#include "platform/system_reason.h"

#include <cerrno>
#include <cstring>

const char* system_reason(int error) {
    switch (error) {
    case ENOENT: return "そのようなファイルやディレクトリはありません";
    case EACCES: return "許可がありません";
    case EPERM: return "許可されていない操作です";
    case EISDIR: return "ディレクトリです";
    case ENOTDIR: return "ディレクトリではありません";
    case ENOSPC: return "空き容量がありません";
    case EDQUOT: return "ディスクの使用量の制限を超えました";
    case EFBIG: return "ファイルが大きすぎます";
    case EROFS: return "読み込み専用のファイルシステムです";
    case EIO: return "入出力のエラーです";
    // Worded for open with O_NOFOLLOW, which gives ELOOP on a symbolic link; too many links in a
    // path give the same value.
    case ELOOP: return "シンボリックリンクです";
    case EEXIST: return "既に存在します";
    case ENAMETOOLONG: return "名前が長すぎます";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case EBUSY: return "使用中です";
    // Equal to EAGAIN on Linux, so a separate case for that would not compile.
    case EWOULDBLOCK: return "他のプロセスが使用中です";
    case ENOMEM: return "メモリが足りません";
    case EPIPE: return "出力先が閉じられました";
    case EINVAL: return "不正な値です";
    case ENXIO: return "そのような装置はありません";
    // Unlike the literals above, this text may be overwritten by a later strerror call.
    default: return std::strerror(error);
    }
}

#include "platform/ErrorText.h"

#include <cerrno>
#include <string_view>

namespace ardo {

namespace {

struct Known {
    int error;
    std::string_view text;
};

// The errors a file operation meets in a school: rights, a missing folder, a full disk.
constexpr Known kKnown[] = {
    {EACCES, "нет прав доступа"},
    {EPERM, "операция не разрешена"},
    {ENOENT, "нет такого файла или папки"},
    {ENOTDIR, "часть пути — не папка"},
    {EISDIR, "это папка"},
    {ENOSPC, "на диске нет места"},
    {EDQUOT, "исчерпана квота на диске"},
    {EROFS, "диск открыт только для чтения"},
    {EEXIST, "файл уже есть"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ELOOP, "слишком много символических ссылок"},
    {EMFILE, "открыто слишком много файлов"},
    {ENFILE, "открыто слишком много файлов"},
    {EIO, "ошибка чтения или записи диска"},
    {EBUSY, "файл занят"},
    {ETXTBSY, "файл занят"},
    {EAGAIN, "файл занят другой программой"},
    {ENOMEM, "не хватает памяти"},
    {EFBIG, "файл слишком большой"},
    {EINVAL, "недопустимое значение"},
    {ESTALE, "сетевая папка больше не доступна"},
    {ENOTCONN, "сетевая папка не подключена"},
    {ETIMEDOUT, "сетевая папка не отвечает"},
};

}  // namespace

std::string ErrorText(int error) {
    for (const Known& known : kKnown) {
        if (known.error == error) return std::string(known.text);
    }
    return "системная ошибка " + std::to_string(error);
}

}  // namespace ardo

#include "unlha/library/fresh_files.h"

#include <stdexcept>

namespace unlha::library {

void FreshFiles::add(const WriteItem& item) {
    File f{0, 0, 0, Kind::File, false};
    const auto keep = [&](const std::string& host, const std::string& name) {
        if (host.size() > UINT32_MAX || name.size() > UINT32_MAX)
            throw std::length_error("name too long");
        f.hostLength = static_cast<std::uint32_t>(host.size());
        f.nameLength = static_cast<std::uint32_t>(name.size());
        text_.append(host).append(name);
    };
    if (const auto* file = std::get_if<FileItem>(&item)) {
        f.size = file->size.value_or(0);
        f.sized = file->size.has_value();
        keep(file->host, file->name);
    } else if (const auto* dir = std::get_if<DirItem>(&item)) {
        f.kind = Kind::Directory;
        keep(dir->host, dir->name);
    } else {
        const LinkItem& link = std::get<LinkItem>(item);
        f.kind = Kind::Link;
        keep(link.host, link.name);
    }
    files_.push_back(f);
}

std::optional<WriteItem> FreshFiles::next() {
    if (next_ == files_.size()) {
        std::string().swap(text_);
        std::vector<File>().swap(files_);
        next_ = nextText_ = 0;
        return std::nullopt;
    }
    const File& f = files_[next_++];
    std::string host = text_.substr(nextText_, f.hostLength);
    std::string name = text_.substr(nextText_ + f.hostLength, f.nameLength);
    nextText_ += f.hostLength + f.nameLength;
    switch (f.kind) {
    case Kind::Directory: return DirItem{std::move(host), std::move(name)};
    case Kind::Link: return LinkItem{std::move(host), std::move(name)};
    case Kind::File: break;
    }
    return FileItem{std::move(host), std::move(name), f.sized ? std::optional<std::uint64_t>(f.size) : std::nullopt};
}

}  // namespace unlha::library

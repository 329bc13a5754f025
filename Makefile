# The commands of the README: `make run` starts the program, `make test` builds and runs every test,
# `make install` and `make package` install it or build its Debian package.
# All of them install missing Debian packages first, so a fresh Debian 12 machine needs nothing by hand.

BUILD ?= build
JOBS  ?= $(shell nproc)
DEBS  := cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev googletest \
         lhasa liblhasa-dev libarchive-tools 7zip jlha-utils \
         clang libclang-rt-14-dev lld xvfb xauth openbox fonts-ipafont-mincho fonts-ipafont-gothic \
         groff-base desktop-file-utils appstream dpkg-dev file

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build test run install package

deps:
	@missing=$$(for p in $(DEBS); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "installing:" $$missing; \
	    $(SUDO) apt-get update -q && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD)/bin/velmora

install: build
	cmake --install $(BUILD)

# The Debian package velmora_<version>-1_<arch>.deb in $(BUILD), for `apt-get install ./...`.
package: build
	cd $(BUILD) && cpack -G DEB

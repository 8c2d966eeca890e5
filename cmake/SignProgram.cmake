# Signing of the programs the build makes, with the block that platform/trust/SignatureBlock.h
# describes. Settings:
#
#   ORVELLE_SIGNING_KEY  the private key file that signs them: PEM (PKCS #8, as orvelle-sign
#                        --make-key or `openssl genpkey -algorithm ed25519` write it), mode
#                        0600. Empty: a development key that the build makes once in its own
#                        folder, never in the source tree.
#   ORVELLE_PUBLISHER    the publisher name the programs are signed with.
#
# A program started by one of ours must come from the same key and name, so a build signs
# everything it makes with the one key.

set(ORVELLE_SIGNING_KEY "" CACHE FILEPATH
    "Private key (PEM, mode 0600) that signs the programs; empty: a development key in the build folder")
set(ORVELLE_PUBLISHER "Orvelle" CACHE STRING "Publisher name in the programs' signature blocks")

if(ORVELLE_SIGNING_KEY)
    if(NOT IS_ABSOLUTE "${ORVELLE_SIGNING_KEY}" OR NOT EXISTS "${ORVELLE_SIGNING_KEY}")
        message(FATAL_ERROR "ORVELLE_SIGNING_KEY: '${ORVELLE_SIGNING_KEY}' is no absolute path of an existing key file")
    endif()
    set(ORVELLE_SIGNING_KEY_FILE "${ORVELLE_SIGNING_KEY}")
else()
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE in_source_tree)
    if(CMAKE_CURRENT_BINARY_DIR STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        message(FATAL_ERROR "An in-source build would make the development signing key in the source tree: build in a folder of its own, or set ORVELLE_SIGNING_KEY")
    elseif(in_source_tree)
        # A build folder inside the checkout: keep git from ever offering the key for a commit.
        file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/.gitignore" "*\n")
    endif()
    set(ORVELLE_SIGNING_KEY_FILE "${CMAKE_CURRENT_BINARY_DIR}/development-signing-key.pem")
endif()

# orvelle_sign_program(<target>)
#
# Strips (cmake/StripProgram.cmake) and signs the program <target> after every link with ORVELLE_SIGNING_KEY (or the development key)
# as ORVELLE_PUBLISHER. A new key relinks, and so re-signs, every signed program.
function(orvelle_sign_program target)
    orvelle_strip_program(${target})
    add_dependencies(${target} orvelle_signing_key)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ORVELLE_SIGNING_KEY_FILE}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND $<TARGET_FILE:orvelle-sign> --key "${ORVELLE_SIGNING_KEY_FILE}"
                --publisher "${ORVELLE_PUBLISHER}" "$<TARGET_FILE:${target}>"
        COMMENT "Signing ${target} as ${ORVELLE_PUBLISHER}"
        VERBATIM)
endfunction()

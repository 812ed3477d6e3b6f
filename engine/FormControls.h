// CFormControls: the native Win32 controls that stand in for a window's
// form elements: EDIT for text and password <input> and <textarea>,
// BUTTON check boxes and radio buttons for <input type=checkbox|radio>,
// a drop-down COMBOBOX for <select> (its <option> children as the items).
//
// Sync brings the controls in line with the documents after any change: a
// control is made for every form element in the tree, placed on its
// element's laid-out box (CEngineWindow::GetElementRect), shown only while
// the element and all its ancestors are rendered, enabled unless disabled,
// and destroyed (its value kept in the element) once the element left the
// tree. Values go through GetValue/SetValue: the text of an edit, "true" or
// "false" for a check box or radio button, the chosen option's value for a
// <select>.
//
// Each control is subclassed so that Tab, Shift+Tab and Enter typed into it
// and its gaining the focus reach the engine window (OnControlKey,
// OnControlFocus). Used only on the window's thread.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CDomDocument;

class CFormControls {
public:
    enum EKind { KIND_NONE, KIND_EDIT, KIND_CHECKBOX, KIND_RADIO, KIND_SELECT };
    // The first id of the controls' WM_COMMAND notifications.
    static const int kFirstControlId = 0x7E00;

    explicit CFormControls(HWND hWnd) : m_hWnd(hWnd) {}
    CFormControls(const CFormControls&) = delete;
    CFormControls& operator=(const CFormControls&) = delete;

    static EKind KindOf(const HELEMENT& he);
    // Makes, places, shows or hides and drops controls under root (and the
    // documents of its frames).
    void Sync(const HELEMENT& root);
    // Destroys every control of doc's tree (the document goes).
    void DropDocument(const std::shared_ptr<CDomDocument>& doc);
    // The element of a control of this window (null when not one).
    HELEMENT ElementOf(HWND hControl) const;

    static std::wstring GetValue(const HELEMENT& he);
    static void SetValue(const HELEMENT& he, const std::wstring& strValue);
    static bool IsChecked(const HELEMENT& he);
    // Checks or unchecks a check box or radio button (a checked radio button
    // unchecks the others of its name in its form); keeps the state bit.
    static void SetChecked(const HELEMENT& he, bool bChecked);
    // A control notification (WM_COMMAND code): true when the element's
    // value changed through the user.
    bool OnCommand(HWND hControl, UINT nCode);

private:
    struct struControl {
        std::weak_ptr<CDomElement> pElement;
        HWND hControl;
        RECT rcPlaced; // where it was last put, and whether shown
        bool bShown;
    };
    void Create(const HELEMENT& he);
    void Place(struControl& control, const HELEMENT& he);
    // The control's box (a kind's own size where the element has none), its
    // window height, and whether it takes input.
    static RECT BoxOf(const HELEMENT& he);
    static int WindowHeight(const HELEMENT& he, const RECT& rc);
    static bool IsEnabled(const HELEMENT& he);
    void Destroy(const HELEMENT& he);
    static void FillOptions(const HELEMENT& he);
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    int m_nNextId = kFirstControlId;
    std::vector<struControl> m_vecControls;
};
